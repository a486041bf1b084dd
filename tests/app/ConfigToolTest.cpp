/*
 * Tests the settings tool at two levels: the argument grammar through ParseConfigArgs, and whole
 * runs through RunConfigTool against temporary home directories. Runs write to string streams, so
 * status, output and error text can be compared, and some tests also read qarn.cfg directly.
 * Within a test the runs share one home, so later checks depend on what earlier set calls stored.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "tests/support/StorageTestFiles.h"
#include "app/ConfigTool.h"
#include "platform/FileSystem.h"

namespace {

struct TParseCase {
    const char* Name;
    std::vector<std::string> Args;
    const char* Expected; // "action|home|name|value", or "error"
};

// Flattens either parse result to one string so a table row can hold it. Empty fields keep their
// bars, so get HttpPort gives "get||HttpPort|". The error text is dropped, and --all and --force
// do not show: "list --all" reads the same as "list".
std::string Describe(const std::variant<TConfigRequest, std::string>& Parsed)
{
    if (std::holds_alternative<std::string>(Parsed))
        return "error";
    const TConfigRequest& r = std::get<TConfigRequest>(Parsed);
    return std::string(ConfigActionName(r.Action)) + "|" + r.HomeDir + "|" + r.Name + "|" + r.Value;
}

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};

TRun RunTool(const std::string& Home, const std::vector<std::string>& Args)
{
    std::ostringstream out, err;
    const int status = RunConfigTool(Home, Args, out, err);
    return {status, out.str(), err.str()};
}

} // namespace

TEST(ConfigTool, ParsesTheGrammar)
{
    // Position decides what --home means: before the first operand it is an option, after one it
    // is an operand, so "get X --home /h" has too many and fails. A lone -- lets a name start with
    // a dash, while a value after the name needs none.
    const TParseCase cases[] = {
        {"list", {"list"}, "list|||"},
        {"get", {"get", "HttpPort"}, "get||HttpPort|"},
        {"set", {"set", "SnppPort", "444"}, "set||SnppPort|444"},
        {"home before the action", {"--home", "/h", "list"}, "list|/h||"},
        {"home after the action", {"get", "--home", "/h", "X"}, "get|/h|X|"},
        {"-- before a dash name", {"set", "--", "-n", "v"}, "set||-n|v"},
        {"-- before the action", {"--", "get", "-n"}, "get||-n|"},
        {"dash value after the name", {"set", "LogSize", "-1"}, "set||LogSize|-1"},
        {"empty value", {"set", "Smsc", ""}, "set||Smsc|"},
        {"home after an operand is an operand", {"get", "X", "--home", "/h"}, "error"},
        {"unknown option", {"list", "-v"}, "error"},
        {"dash name without --", {"get", "-n"}, "error"},
        {"home without a directory", {"--home"}, "error"},
        {"no action", {}, "error"},
        {"unknown action", {"remove", "X"}, "error"},
        {"get without a name", {"get"}, "error"},
        {"set without a value", {"set", "X"}, "error"},
        {"list with an operand", {"list", "X"}, "error"},
        {"list every setting", {"list", "--all"}, "list|||"},
        {"forced set", {"set", "--force", "X", "1"}, "set||X|1"},
        {"force for list", {"--force", "list"}, "error"},
        {"all for get", {"get", "--all", "X"}, "error"},
        {"man without all", {"list", "--man"}, "error"},
    };
    for (const TParseCase& c : cases)
        EXPECT_EQ(Describe(ParseConfigArgs(c.Args)), c.Expected) << c.Name;
}

TEST(ConfigTool, SetGetListInAHome)
{
    TTempDir home;
    EXPECT_EQ(RunTool(home.Path, {"list"}).Out, "");
    EXPECT_FALSE(FileExists(home.Path + "qarn.cfg")) << "reading does not create the file";
    // A name that was never stored is a failure with a message, unlike a name stored with an empty
    // value, checked further down.
    const TRun missing = RunTool(home.Path, {"get", "HttpPort"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("HttpPort is not stored"), std::string::npos) << missing.Err;

    EXPECT_EQ(RunTool(home.Path, {"set", "SnppPort", "444"}).Status, 0);
    // The file is compared byte for byte with a record built by the test helper, so a change of
    // the stored format fails here even if the tool could still read its own output.
    EXPECT_EQ(ReadBytes(home.Path + "qarn.cfg"), HandRecord(NameValue("SnppPort", "444"), 64));
    EXPECT_EQ(RunTool(home.Path, {"set", "WebhookSecret", "a\r\nb"}).Status, 0);
    EXPECT_EQ(RunTool(home.Path, {"set", "GsmSmsc1", ""}).Status, 0);

    const TRun got = RunTool(home.Path, {"get", "WebhookSecret"});
    EXPECT_EQ(got.Status, 0);
    EXPECT_EQ(got.Out, "a\r\nb\n") << "get prints the raw text";
    // An empty value is still a stored value: get prints just the line end.
    EXPECT_EQ(RunTool(home.Path, {"get", "GsmSmsc1"}).Out, "\n");
    // The list keeps the order in which the settings were set, and escapes CR and LF so that each
    // setting stays on one line, where get printed them raw.
    EXPECT_EQ(RunTool(home.Path, {"list"}).Out, "SnppPort=444\nWebhookSecret=a\\r\\nb\nGsmSmsc1=\n");
}

// Both ways of showing the setting replace the password with ***, while user, host and database
// stay readable.
TEST(ConfigTool, AStoreUrlIsShownWithoutItsPassword)
{
    TTempDir home;
    EXPECT_EQ(RunTool(home.Path, {"set", "StoreUrl", "postgresql://qarn:s3cret@db/qarn"}).Status, 0);
    EXPECT_EQ(RunTool(home.Path, {"get", "StoreUrl"}).Out, "postgresql://qarn:***@db/qarn\n");
    EXPECT_EQ(RunTool(home.Path, {"list"}).Out, "StoreUrl=postgresql://qarn:***@db/qarn\n");
}

TEST(ConfigTool, RefusedValueUnreadableFileAndUsage)
{
    TTempDir home;
    ASSERT_EQ(RunTool(home.Path, {"set", "admUser", "old"}).Status, 0);
    // Taken after a successful set, so the comparison below proves that a refused value leaves the
    // existing file unchanged.
    const std::string before = ReadBytes(home.Path + "qarn.cfg");
    const TRun refused = RunTool(home.Path, {"set", "admUser", std::string("x\x01y")});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("0x00 to 0x03"), std::string::npos) << refused.Err;
    EXPECT_EQ(ReadBytes(home.Path + "qarn.cfg"), before);

    TTempDir empty;
    // 0x03 is the upper end of the refused range, tried in a home that has no file yet.
    EXPECT_EQ(RunTool(empty.Path, {"set", "admUser", std::string("\x03")}).Status, 1);
    EXPECT_FALSE(FileExists(empty.Path + "qarn.cfg")) << "a refused value creates nothing";

    // A directory under the settings file's name exists but cannot be read as a file, so get, set
    // and list must each fail with status 1, even when set is forced.
    ASSERT_EQ(::mkdir((empty.Path + "qarn.cfg").c_str(), 0755), 0);
    EXPECT_EQ(RunTool(empty.Path, {"get", "X"}).Status, 1);
    EXPECT_EQ(RunTool(empty.Path, {"set", "--force", "X", "1"}).Status, 1);
    const TRun unreadable = RunTool(empty.Path, {"list"});
    EXPECT_EQ(unreadable.Status, 1);
    EXPECT_NE(unreadable.Err.find("Невозможно открыть файлы"), std::string::npos) << "shown as UTF-8: " << unreadable.Err;

    // Status 2 marks a usage error, status 1 a well-formed command that failed. The next line gets
    // 1 because its home directory does not exist.
    EXPECT_EQ(RunTool(home.Path, {"frobnicate"}).Status, 2);
    EXPECT_EQ(RunTool(home.Path + "nothing/", {"list"}).Status, 1);
}
