/*
 * Tests the setup page's two jobs: saving the posted form and checking the administrator's
 * credentials. The SetupSave fixture keeps a real settings file in a temporary directory; Save
 * feeds a map of form fields to SaveSetupFields inside a write session, and Stored reads a setting
 * back as text. Most save tests start from FullForm, change one or a few fields and then look at
 * the returned problem and the stored values. The last test needs no file and calls
 * SetupCredentialsMatch directly.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "auth/Password.h"
#include "storage/SettingsFile.h"
#include "tests/support/TempDir.h"
#include "web/SetupPage.h"

namespace {

using TForm = std::map<std::string, std::string, std::less<>>;

// A form as the browser posts it with every field filled: SNPP and routes 1 and 3 ticked.
TForm FullForm()
{
    // In the route fields the last digit is the route's number less one: p110, p120, p130, p140,
    // p150 and p160 belong to route 1, p112 to p162 to route 3. p111 is absent because a browser
    // posts nothing for an unticked box, so route 2 is off. The ports 8080 and 4444 equal the
    // running ones in Save.
    return {
        {"p61", "root"},  {"p62", "n3w pass"}, {"p63", "5000"},  {"p64", "7"},
        {"p11", "8080"},  {"p12", "50"},       {"p20", "1"},     {"p21", "4444"},
        {"p22", "-1"},    {"p110", "1"},       {"p150", "2"},    {"p120", "COM3 baud=9600"},
        {"p130", "+79029869990"},              {"p140", "7902\r\n7910"},
        {"p151", "1"},    {"p121", "COM2 baud=19200"},           {"p131", ""},
        {"p141", ""},     {"p112", "1"},       {"p152", "x"},    {"p122", "COM1"},
        {"p132", "+7"},   {"p142", "8902,8910"}, {"p65", "1"},
        {"p160", "1234"}, {"p161", "87654321"}, {"p162", "0000"},
    };
}

// The leading blank is the one that follows the colon in the header line.
std::string Basic(const std::string& Encoded) { return " Basic " + Encoded; }

} // namespace

// SaveSetupFields against a real settings file.
class SetupSave : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no settings carry over from one test to
    // another.
    void SetUp() override { Config = std::make_unique<TSettingsFile>(Dir.Path + "qarn.cfg"); }

    // The problem the save names; empty when it saved. The running ports are the form's own,
    // and BusyPorts cannot be listened on.
    std::string Save(const TForm& Form)
    {
        // A missing field reads as an empty string, so the save cannot tell it from a field posted
        // empty. An unticked box arrives this way.
        const auto field = [&Form](std::string_view Name) {
            const auto found = Form.find(Name);
            return found == Form.end() ? std::string() : found->second;
        };
        // Since these are also the ports in FullForm, an unchanged form asks for no port change.
        // The callback answers true for a port that is free to listen on.
        const TSetupRunning running{8080, 4444, [this](int Port) { return !BusyPorts.contains(Port); }};
        // Lives until the function returns, so the whole save runs within one write session.
        const TSettingsWriteSession session = Config->BeginWrite();
        return SaveSetupFields(field, *Config, running).value_or("");
    }

    // The stored text, or "-" when the setting is not stored.
    std::string Stored(const std::string& Name)
    {
        // The dash keeps a setting that is absent apart from one stored as an empty text, such as
        // GsmSmsc2 after a full save.
        std::string text;
        return Config->Lookup(Name, text) ? text : "-";
    }

    // Declared before Config, so the settings object is destroyed before its directory.
    TTempDir Dir;
    std::unique_ptr<TSettingsFile> Config;
    // A port in use that differs from both running ports; the tests post it to provoke the
    // refusal.
    std::set<int> BusyPorts{1234};
};

TEST_F(SetupSave, WritesEveryFieldWithItsConversionInOrder)
{
    ASSERT_EQ(Save(FullForm()), "");
    // Ticked boxes become T and missing ones F. Phone type "2" is stored as 1, anything else as 0,
    // as the "x" of route 3 shows. Line breaks in a prefix list are stored as posted, and -1 is
    // accepted as a connection limit.
    const std::pair<const char*, const char*> expected[] = {
        {"admUser", "root"},       {"LogSize", "5000"},
        {"LogCount", "7"},         {"HttpPort", "8080"},
        {"HttpMaxConnect", "50"},  {"SnppEn", "T"},
        {"SnppPort", "4444"},      {"SnppMaxConnect", "-1"},
        {"GsmEn1", "T"},           {"GsmPhoneType1", "1"},
        {"GsmPortStr1", "COM3 baud=9600"},  {"GsmSmsc1", "+79029869990"},
        {"GsmPhonePrefix1", "7902\r\n7910"}, {"GsmEn2", "F"},
        {"GsmPhoneType2", "0"},    {"GsmPortStr2", "COM2 baud=19200"},
        {"GsmSmsc2", ""},          {"GsmPhonePrefix2", ""},
        {"GsmEn3", "T"},           {"GsmPhoneType3", "0"},
        {"GsmPortStr3", "COM1"},   {"GsmSmsc3", "+7"},
        {"GsmPhonePrefix3", "8902,8910"}, {"SendPageAddressSuffix", "T"},
        {"GsmPin1", "1234"}, {"GsmPin2", "87654321"}, {"GsmPin3", "0000"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Stored(name), value) << name;
    // The hash is salted and differs at each save, so the test checks its scheme and that it
    // matches the password instead of a fixed text.
    const std::string password = Stored("admPsw");
    EXPECT_TRUE(password.starts_with("$y$")) << password;
    EXPECT_TRUE(PasswordMatches("n3w pass", password));
    // The file order is the save order.
    std::vector<std::string> order;
    // The file was empty before the save, so equal lists also prove that no setting is missing,
    // doubled or added beyond SetupFields.
    for (const TSetting& setting : Config->ReadAll())
        order.push_back(setting.Name);
    std::vector<std::string> fields;
    for (const TSetupField& field : SetupFields())
        fields.push_back(field.Key);
    EXPECT_EQ(order, fields);
}

TEST_F(SetupSave, AFormWithAProblemWritesNothingAndNamesIt)
{
    // Each row spoils one field of an otherwise valid form, so the problem returned can only come
    // from that field.
    struct TCase {
        const char* Name;
        const char* Field;
        // A std::string with an explicit length where needed, because a C string would end at the
        // NUL of the password row.
        std::string Value;
        const char* Problem;
    } cases[] = {
        {"letters in LogSize", "p63", "abc", "Invalid value in LogSize: not a decimal integer"},
        {"empty LogCount", "p64", "", "Invalid value in LogCount: not a decimal integer"},
        {"plus sign", "p11", "+80", "Invalid value in HttpPort: not a decimal integer"},
        {"leading blank", "p11", " 80", "Invalid value in HttpPort: not a decimal integer"},
        {"trailing blank", "p12", "50 ", "Invalid value in HttpMaxConnect: not a decimal integer"},
        {"beyond 32 bits", "p21", "2147483648", "Invalid value in SnppPort: not a decimal integer"},
        {"missing SNPP limit", "p22", "", "Invalid value in SnppMaxConnect: not a decimal integer"},
        {"a byte the file refuses", "p140", "79\x01", "Invalid value in GsmPhonePrefix1: holds a byte from 0x00 to 0x03"},
        {"a NUL in the password", "p62", std::string("a\0b", 3), "Invalid value in admPsw: holds a byte from 0x00 to 0x03"},
        {"no administrator", "p61", "", "Invalid value in admUser: empty"},
        {"port 0", "p11", "0", "Invalid value in HttpPort: not a port from 1 to 65535"},
        {"port 65536", "p21", "65536", "Invalid value in SnppPort: not a port from 1 to 65535"},
        {"both on one port", "p21", "8080", "Invalid value in SnppPort: the same port as HttpPort"},
        {"HTTP to a port in use", "p11", "1234", "Invalid value in HttpPort: the port is in use or may not be opened"},
        {"SNPP to a port in use", "p21", "1234", "Invalid value in SnppPort: the port is in use or may not be opened"},
        {"a PIN of three digits", "p160", "123", "Invalid value in GsmPin1: not 4 to 8 digits"},
        {"a PIN of nine digits", "p161", "123456789", "Invalid value in GsmPin2: not 4 to 8 digits"},
        {"a PIN with a letter", "p162", "12a4", "Invalid value in GsmPin3: not 4 to 8 digits"},
        {"a PIN with a blank", "p160", "1234 ", "Invalid value in GsmPin1: not 4 to 8 digits"},
    };
    for (const TCase& row : cases) {
        // Every setting gets a marker first. If the save wrote fields one by one before it met the
        // bad value, the earlier ones would no longer read "old".
        for (const TSetupField& field : SetupFields())
            Config->WriteString(field.Key, "old");
        TForm form = FullForm();
        // Replaces the valid value or, for a field the form lacks, adds it.
        form[row.Field] = row.Value;
        EXPECT_EQ(Save(form), row.Problem) << row.Name;
        for (const TSetupField& field : SetupFields())
            EXPECT_EQ(Stored(field.Key), "old") << row.Name << ": " << field.Key;
    }
}

// A PIN field left empty keeps the stored PIN, as the password field keeps the password.
TEST_F(SetupSave, AnEmptyPinFieldKeepsTheStoredPin)
{
    // The first save puts the three PINs in the file; the second then shows which of them it
    // replaces.
    ASSERT_EQ(Save(FullForm()), "");
    TForm form = FullForm();
    // Route 1 posts an empty field and route 2 none at all; both keep their PIN, and only route 3
    // gets a new one.
    form["p160"] = "";
    form.erase("p161");
    form["p162"] = "4321";
    ASSERT_EQ(Save(form), "");
    EXPECT_EQ(Stored("GsmPin1"), "1234");
    EXPECT_EQ(Stored("GsmPin2"), "87654321");
    EXPECT_EQ(Stored("GsmPin3"), "4321");
}

TEST_F(SetupSave, OnlyAPortThatChangesAndWillListenMustBeFree)
{
    // The running ports count as busy here, because the gateway itself is listening on them. An
    // unchanged port must therefore be accepted without asking whether it is free.
    BusyPorts = {8080, 4444, 1234};
    EXPECT_EQ(Save(FullForm()), "") << "the running ports are the gateway's own";
    TForm form = FullForm();
    // Port 1234 is busy, but without p20 the SNPP server will not listen, so the port is not
    // tested and is still stored.
    form["p21"] = "1234";
    form.erase("p20");
    EXPECT_EQ(Save(form), "") << "SNPP unticked does not listen";
    EXPECT_EQ(Stored("SnppPort"), "1234");
}

TEST_F(SetupSave, ConversionsOfFlagsTypesAndIntegers)
{
    // Covers values the save accepts. A flag is T only for "1", so "on" gives F, and a type must
    // be exactly "2" to count, so "2 " gives 0. The integers reach both ends of the 32-bit range.
    struct TCase {
        const char* Name;
        const char* Field;
        std::string Value; // "-" leaves the field out of the form
        const char* Key;
        const char* Stored;
    } cases[] = {
        {"SNPP unticked", "p20", "-", "SnppEn", "F"},
        {"SNPP other value", "p20", "on", "SnppEn", "F"},
        {"route 2 ticked", "p111", "1", "GsmEn2", "T"},
        {"address suffix unticked", "p65", "-", "SendPageAddressSuffix", "F"},
        {"Siemens", "p150", "2", "GsmPhoneType1", "1"},
        {"Nokia", "p150", "1", "GsmPhoneType1", "0"},
        {"type missing", "p150", "-", "GsmPhoneType1", "0"},
        {"type 2 with a blank", "p150", "2 ", "GsmPhoneType1", "0"},
        {"zero", "p63", "0", "LogSize", "0"},
        {"negative", "p63", "-200", "LogSize", "-200"},
        {"largest", "p63", "2147483647", "LogSize", "2147483647"},
        {"smallest", "p63", "-2147483648", "LogSize", "-2147483648"},
        {"text with quotes and markup", "p61", "a\"<b>&", "admUser", "a\"<b>&"},
    };
    for (const TCase& row : cases) {
        TForm form = FullForm();
        // The field is removed, not set to a dash, to post the form as a browser does with the box
        // unticked.
        if (row.Value == "-")
            form.erase(row.Field);
        else
            form[row.Field] = row.Value;
        EXPECT_EQ(Save(form), "") << row.Name;
        EXPECT_EQ(Stored(row.Key), row.Stored) << row.Name;
    }
}

TEST_F(SetupSave, EmptyPasswordKeepsTheStoredOne)
{
    // Planted as clear text, so a save that hashed or emptied the password would show at once. The
    // user name must still change in the same save.
    Config->WriteString("admPsw", "kept");
    TForm form = FullForm();
    form["p62"] = "";
    ASSERT_EQ(Save(form), "");
    EXPECT_EQ(Stored("admPsw"), "kept");
    EXPECT_EQ(Stored("admUser"), "root");
}

TEST(SetupCredentials, BasicHeaderAgainstTheAdministrator)
{
    // value() throws if hashing fails, which ends the test here instead of comparing against an
    // empty password.
    const std::string hashed = HashPassword("qom").value();
    // User and Password are the stored credentials, the password in the clear or hashed. The name
    // ends at the first colon, so admin:q:m gives the password q:m; without a colon the whole text
    // is the password and the user is empty. A header without a token fails even against empty
    // credentials.
    struct TCase {
        const char* Name;
        std::string Header;
        std::string User;
        std::string Password;
        bool Matches;
    } cases[] = {
        {"default credentials in the clear", Basic("YWRtaW46cW9t"), "admin", "qom", true}, // admin:qom
        {"default credentials hashed", Basic("YWRtaW46cW9t"), "admin", hashed, true},
        {"no header", "", "admin", "qom", false},
        {"no header, empty credentials", "", "", "", false},
        {"password case differs", Basic("YWRtaW46UW9t"), "admin", "qom", false}, // admin:Qom
        {"user case differs", Basic("QWRtaW46cW9t"), "admin", "qom", false},     // Admin:qom
        {"another scheme", " Token YWRtaW46cW9t", "admin", "qom", false},
        {"a scheme word of the same length", " Xasic YWRtaW46cW9t", "admin", "qom", false},
        {"no blank after the colon", "Basic YWRtaW46cW9t", "admin", "qom", true},
        {"scheme in any case, tabs and blanks around", "\t bAsIc \t YWRtaW46cW9t \t", "admin", "qom", true},
        {"the scheme without a token", " Basic", "", "", false},
        {"the scheme glued to the token", " BasicYWRtaW46cW9t", "admin", "qom", false},
        {"password holds a colon", Basic("YWRtaW46cTpt"), "admin", "q:m", true}, // admin:q:m
        {"no colon: empty user, all password", Basic("cW9t"), "", "qom", true},  // qom
        {"no colon, user expected", Basic("cW9t"), "admin", "qom", false},
        {"base64 padding", Basic("YTpi"), "a", "b", true},                    // a:b
        {"base64 cut by padding", Basic("YTpiYw=="), "a", "bc", true},        // a:bc
        {"a bare word", " Ba", "", "", false},
        {"wrong password hashed", Basic("YWGipG93fN4mCA=="), "admin", hashed, false}, // admin:qom1
    };
    for (const TCase& row : cases)
        EXPECT_EQ(SetupCredentialsMatch(row.Header, row.User, row.Password), row.Matches) << row.Name;
}
