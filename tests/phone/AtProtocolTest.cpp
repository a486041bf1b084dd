// Every AT operation against qarn-phonesim on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/support/PhoneFixture.h"
#include "phone/PhoneResult.h"
#include "phone/at/AtReply.h"
#include "sms/SmsPdu.h"
#include "sms/SmsMessage.h"

namespace {

// SMSC +31624000000, from +31641600986, 7-bit "How are you?".
const char* const HowAreYou = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";
// SMSC +79168999100, from +79101199508, UCS2 "Приве".
const char* const Privet = "07919761989901F0040B919701119905F80008502032118154800A041F04400438043204350442";

using AtProtocol = AtPhoneFixture;

// The coding is fixed to the 7-bit alphabet whatever Text holds, so callers pass plain letters
// such as "hello". SubmitMessage writes its outcome into ResultText, so each test keeps the
// returned message in a variable.
TSmsMessage Outgoing(const std::u16string& Text)
{
    TSmsMessage message;
    message.Destination = "+12345678901";
    message.Validity = 1440;
    message.Coding = TSmsCoding::Default7Bit;
    message.Text = Text;
    return message;
}

// Needed where a bare OK has to count as empty: with the echo on, the echoed command would itself
// be the reply text. It expects a Reply, which the echoed "ATE0" provides, so it has to run while
// the echo is still on. A failed ASSERT returns from this helper alone; the calling test is marked
// failed but runs on.
void EchoOff(TPhone& Phone)
{
    std::string reply;
    ASSERT_EQ(Phone.AtCommand("E0", reply), TAtExchange::Reply);
}

// A line feed ends an entry and does not start a new one: "AB\nCD\n" and "AB\nCD" both give "AB"
// and "CD", and an empty text gives no entries.
std::vector<std::string> OutboxLines(const std::string& Path)
{
    std::vector<std::string> lines;
    std::string text = ReadTextFile(Path);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // Without a final line feed end is npos, and substr cuts the oversized length down to what
        // is left.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// EchoOff is not called first: the exact model text expected here shows that ConnectPhone leaves
// no echo in it.
TEST_F(AtProtocol, ConnectReadsIdentityAndState)
{
    StartSim();
    TPhone& phone = OpenPhone();
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    EXPECT_EQ(phone.Model.Get(), "SIEMENS S45");
    EXPECT_EQ(phone.FirmwareVersion.Get(), "21");
    EXPECT_EQ(phone.NetworkStatus.Get(), "Checked in");
    EXPECT_EQ(phone.Lac.Get(), "\"00C3\"");
    EXPECT_EQ(phone.CellId.Get(), "\"1A2B\"");
    EXPECT_EQ(phone.NetworkCode.Get(), "\"25001\"");
    EXPECT_EQ(phone.PowerSource.Get(), "battery");
    EXPECT_EQ(phone.BatteryLevel.Get(), "85%");
    EXPECT_EQ(phone.RfLevel.Get(), "17") << "the phone-status read writes the raw number last";
}

// Before "E0" the phone echoes: the echo stays in front of unprefixed replies.
TEST_F(AtProtocol, EchoBeforeEchoOff)
{
    StartSim();
    TPhone& phone = OpenPhone();
    std::string reply;
    EXPECT_EQ(phone.AtCommand("+CGMI", reply), TAtExchange::Reply);
    // The first CR ends the echoed command and the second begins the answer's own line; the line
    // feeds are dropped.
    EXPECT_EQ(reply, "AT+CGMI\r\rSIEMENS");
    EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Reply);
    EXPECT_EQ(reply, "17,99") << "the prefix drops the echo";
    EXPECT_EQ(phone.AtCommand("E0", reply), TAtExchange::Reply);
    EXPECT_EQ(reply, "ATE0");
    EXPECT_EQ(phone.AtCommand("+CGMI", reply), TAtExchange::Reply);
    EXPECT_EQ(reply, "SIEMENS");
}

// Each case replaces the answer to one command and keeps the simulator's own answers for the rest.
// Both reads write RfLevel from "+CSQ", first as dBm and then as the raw number, so it is checked
// after each of them. For 17 that is 2 * 17 - 113 = -79 dBm, then "17".
TEST_F(AtProtocol, ReplyForms)
{
    const struct {
        const char* Name;
        std::vector<std::string> Answers;
        const char* NetworkStatus;
        const char* Lac;
        const char* CellId;
        const char* RfAfterNetwork;
        const char* RfAfterStatus;
        const char* PowerSource;
        const char* BatteryLevel;
    } cases[] = {
        {"registered without codes clears them", {"+CREG?", "+CREG: 0,1"}, "Checked in", "", "", "-79 dBm", "17", "battery", "85%"},
        {"roaming with codes", {"+CREG?", "+CREG: 2,5,\"00C3\",\"1A2B\""}, "Registered, roaming", "\"00C3\"", "\"1A2B\"",
         "-79 dBm", "17", "battery", "85%"},
        {"strongest signal", {"+CSQ", "+CSQ: 31,99"}, "Checked in", "\"00C3\"", "\"1A2B\"", "-51 dBm", "31", "battery", "85%"},
        {"unknown signal clears", {"+CSQ", "+CSQ: 99,99"}, "Checked in", "\"00C3\"", "\"1A2B\"", "", "99", "battery", "85%"},
        {"mains power full", {"+CBC", "+CBC: 1,100"}, "Checked in", "\"00C3\"", "\"1A2B\"", "-79 dBm", "17", "AC\\DC", "100%"},
    };
    for (const auto& c : cases) {
        StartSim({"--answer", c.Answers[0], c.Answers[1]});
        TPhone& phone = OpenPhone();
        // Stale codes tell clearing from leaving alone: "+CREG: 0,1" carries no codes and has to
        // turn both into empty text.
        phone.Lac.Set("old");
        phone.CellId.Set("old");
        EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::Ok) << c.Name;
        EXPECT_EQ(phone.NetworkStatus.Get(), c.NetworkStatus) << c.Name;
        EXPECT_EQ(phone.Lac.Get(), c.Lac) << c.Name;
        EXPECT_EQ(phone.CellId.Get(), c.CellId) << c.Name;
        EXPECT_EQ(phone.RfLevel.Get(), c.RfAfterNetwork) << c.Name;
        EXPECT_EQ(phone.ReadPhoneStatus(), TPhoneResult::Ok) << c.Name;
        EXPECT_EQ(phone.RfLevel.Get(), c.RfAfterStatus) << c.Name;
        EXPECT_EQ(phone.PowerSource.Get(), c.PowerSource) << c.Name;
        EXPECT_EQ(phone.BatteryLevel.Get(), c.BatteryLevel) << c.Name;
    }
}

// Error replies are answers: they change nothing and fail nothing.
TEST_F(AtProtocol, ErrorRepliesChangeNothing)
{
    StartSim({"--answer", "+CREG?", "ERROR", "--answer", "+COPS?", "+CME ERROR: 30", "--answer", "+CSQ", "ERROR"});
    TPhone& phone = OpenPhone();
    // The marker would show a refused "+CREG?" that cleared or replaced the status. The network
    // code and signal level start empty on a freshly opened phone and have to stay so.
    phone.NetworkStatus.Set("before");
    EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::Ok);
    EXPECT_EQ(phone.NetworkStatus.Get(), "before");
    EXPECT_EQ(phone.NetworkCode.Get(), "");
    EXPECT_EQ(phone.RfLevel.Get(), "");
}

// Tells a phone that answers in part from a silent one: each operation misses at least one answer,
// which gives PhoneError rather than NoLink, while the answers that did arrive are still stored.
TEST_F(AtProtocol, PartlyAnsweredOperationsGive24)
{
    StartSim({"--ignore", "+COPS?", "--ignore", "+CBC", "--ignore", "+CGMR"});
    TPhone& phone = OpenPhone(SilentLimits());
    EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::PhoneError);
    EXPECT_EQ(phone.NetworkStatus.Get(), "Checked in") << "the answered part is kept";
    EXPECT_EQ(phone.NetworkCode.Get(), "");
    EXPECT_EQ(phone.ReadPhoneStatus(), TPhoneResult::PhoneError);
    EXPECT_EQ(phone.RfLevel.Get(), "17");
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::PhoneError);
    EXPECT_EQ(phone.Model.Get(), "SIEMENS S45");
}

// No command is answered at all, so each operation tried here gives NoLink. A submit also puts the
// failure in words into its message.
TEST_F(AtProtocol, SilentPhoneHasNoLink)
{
    StartSim({"--silent"});
    TPhone& phone = OpenPhone(SilentLimits());
    std::string reply;
    EXPECT_EQ(phone.AtCommand("+CGMI", reply), TAtExchange::NoLink);
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::NoLink);
    EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::NoLink);
    EXPECT_EQ(phone.ReadPhoneStatus(), TPhoneResult::NoLink);
    TSmsMessage message;
    int32_t location = 0;
    EXPECT_EQ(phone.ReadMessage(location, message), TPhoneResult::NoLink);
    EXPECT_EQ(phone.DeleteMessage(1), TPhoneResult::NoLink);
    TSmsMessage outgoing = Outgoing(u"hello");
    EXPECT_EQ(phone.SubmitMessage(outgoing), TPhoneResult::NoLink);
    EXPECT_EQ(outgoing.ResultText, "No link");
}

// Opens the phone with the default limits, not SilentLimits(), to show that they leave room for a
// delayed answer.
TEST_F(AtProtocol, SlowPhoneStillAnswers)
{
    StartSim({"--slow", "50"});
    TPhone& phone = OpenPhone();
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    EXPECT_EQ(phone.Model.Get(), "SIEMENS S45");
}

// The list comes from the inbox files, or from a fixed "+CMGL=4" answer where a case gives one.
// BadReply covers two stages: "+CMGL: 1" is a list line without a comma, while the next two cases
// have a good list line and a unit that cannot be decoded. The short unit announces a sender of 0B
// = 11 digits, which takes six octets, and holds one. A refused list is an error, unlike the
// refused state queries above.
TEST_F(AtProtocol, ReadStoredMessages)
{
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        const char* Stored; // inbox file, or nullptr
        TPhoneResult Result;
    } cases[] = {
        {"nothing stored: bare OK", {}, nullptr, TPhoneResult::EmptyLocation},
        {"first line without comma", {"--answer", "+CMGL=4", std::string("+CMGL: 1\r\n") + HowAreYou}, nullptr,
         TPhoneResult::BadReply},
        {"odd character in the unit", {},
         "07911326040000F0040B911346610089F6000020806291731408XCC8F71D14969741F977FD07", TPhoneResult::BadReply},
        {"unit cut short", {}, "07911326040000F0040B9113", TPhoneResult::BadReply},
        {"list refused", {"--answer", "+CMGL=4", "+CMS ERROR: 321"}, nullptr, TPhoneResult::PhoneError},
        {"one message", {}, HowAreYou, TPhoneResult::Ok},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Inbox());
        std::filesystem::create_directory(Inbox());
        if (c.Stored)
            WriteWholeFile(Inbox() + "a.hex", c.Stored);
        StartSim(c.Options);
        TPhone& phone = OpenPhone();
        EchoOff(phone);
        TSmsMessage message;
        int32_t location = 0;
        EXPECT_EQ(phone.ReadMessage(location, message), c.Result) << c.Name;
        if (c.Result == TPhoneResult::Ok) {
            EXPECT_EQ(location, 1) << c.Name;
            EXPECT_EQ(message.Location, 1) << c.Name;
            EXPECT_EQ(message.Sender, "+31641600986") << c.Name;
            EXPECT_EQ(message.SmscNumber, "+31624000000") << c.Name;
            EXPECT_EQ(message.Text, u"How are you?") << c.Name;
        }
    }
}

TEST_F(AtProtocol, ReadDeleteReadAgain)
{
    WriteWholeFile(Inbox() + "1.hex", HowAreYou);
    WriteWholeFile(Inbox() + "2.hex", Privet);
    StartSim();
    TPhone& phone = OpenPhone();
    // Connecting takes the place of EchoOff here, so the last read can see a bare OK as
    // EmptyLocation.
    ASSERT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);

    TSmsMessage message;
    int32_t location = 0;
    ASSERT_EQ(phone.ReadMessage(location, message), TPhoneResult::Ok);
    EXPECT_EQ(location, 1);
    EXPECT_EQ(message.Sender, "+31641600986");
    EXPECT_EQ(phone.DeleteMessage(location), TPhoneResult::Ok);
    EXPECT_FALSE(std::filesystem::exists(Inbox() + "1.hex"));

    // location still holds 1, which has just been deleted, and the read sets it to 2: the value
    // passed in need not name a stored message. The second message keeps its location when the
    // first one goes.
    ASSERT_EQ(phone.ReadMessage(location, message), TPhoneResult::Ok);
    EXPECT_EQ(location, 2);
    EXPECT_EQ(message.Sender, "+79101199508");
    EXPECT_EQ(message.Text, u"Приве");
    EXPECT_EQ(phone.DeleteMessage(location), TPhoneResult::Ok);
    EXPECT_EQ(phone.ReadMessage(location, message), TPhoneResult::EmptyLocation);
}

// The fixed answer is tied to "+CMGD=3", so location 4 gets the simulator's normal one. Nothing
// was stored there in this test, and deleting it still gives Ok.
TEST_F(AtProtocol, DeleteRefused)
{
    StartSim({"--answer", "+CMGD=3", "+CMS ERROR: 321"});
    TPhone& phone = OpenPhone();
    EchoOff(phone);
    EXPECT_EQ(phone.DeleteMessage(3), TPhoneResult::PhoneError);
    EXPECT_EQ(phone.DeleteMessage(4), TPhoneResult::Ok);
}

// ResultText takes the reference on success and the error number or text on refusal, which is
// empty for a plain ERROR. An OK without a reference leaves it alone, as the "unchanged" set
// beforehand shows. The reference is "1" in both accepted cases because each simulator start
// begins a new count.
TEST_F(AtProtocol, SubmitResults)
{
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        TPhoneResult Result;
        const char* ResultText;
        bool Recorded;
    } cases[] = {
        {"accepted", {}, TPhoneResult::Ok, "1", true},
        {"accepted without prompt", {"--no-prompt"}, TPhoneResult::Ok, "1", true},
        {"refused by number", {"--cms-error", "38"}, TPhoneResult::SubmitFailed, "38", false},
        {"refused", {"--submit-error"}, TPhoneResult::SubmitFailed, "", false},
        {"refused with a text", {"--answer", "+CMGS", "busy\r\nERROR"}, TPhoneResult::SubmitFailed, "busy", false},
        {"bare OK has no reference", {"--answer", "+CMGS", ""}, TPhoneResult::PhoneError, "unchanged", false},
    };
    for (const auto& c : cases) {
        // Accepted messages add up in the outbox, so a line left by the case before would break
        // the count of one.
        std::filesystem::remove(Outbox());
        StartSim(c.Options);
        TPhone& phone = OpenPhone();
        phone.Smsc = "+79001234567";
        EchoOff(phone);
        TSmsMessage message = Outgoing(u"hello");
        message.ResultText = "unchanged";
        EXPECT_EQ(phone.SubmitMessage(message), c.Result) << c.Name;
        EXPECT_EQ(message.ResultText, c.ResultText) << c.Name;
        const std::vector<std::string> lines = OutboxLines(Outbox());
        if (c.Recorded) {
            ASSERT_EQ(lines.size(), 1u) << c.Name;
            EXPECT_EQ(lines[0], OctetsToHex(BuildSubmitPdu(message, phone.Smsc).Octets)) << c.Name;
            // 07 octets follow: type 91, then the digits 79001234567 in swapped pairs, 97 00 21 43
            // 65 F7, with F filling the odd place.
            EXPECT_TRUE(lines[0].starts_with("07919700214365F7")) << c.Name << ": the phone's SMS centre goes first";
        } else {
            EXPECT_TRUE(lines.empty()) << c.Name;
        }
    }
}

// One simulator serves all three sends, so the count goes on. The echo may stay on: the reply
// starts after "+CMGS: ", which the echoed "AT+CMGS=" does not match.
TEST_F(AtProtocol, ReferencesCountUp)
{
    StartSim();
    TPhone& phone = OpenPhone();
    for (const char* expected : {"1", "2", "3"}) {
        TSmsMessage message = Outgoing(u"part");
        EXPECT_EQ(phone.SubmitMessage(message), TPhoneResult::Ok);
        EXPECT_EQ(message.ResultText, expected);
    }
    EXPECT_EQ(OutboxLines(Outbox()).size(), 3u);
}

// The state page reads the fields while the check thread replaces them: every read is a
// whole value, old or new.
TEST_F(AtProtocol, StateReadsWhileRefreshing)
{
    StartSim({"--answer", "+CREG?", "+CREG: 2,5,\"00C3\",\"1A2B\""});
    TPhone& phone = OpenPhone();
    EchoOff(phone);
    std::atomic<bool> done{false};
    // The thread holds phone and done by reference, so it has to be joined before they go out of
    // scope. The checks in both loops are EXPECT, which do not return: leaving the test with the
    // thread unjoined would end the whole process.
    std::thread page([&] {
        while (!done.load()) {
            const std::string status = phone.NetworkStatus.Get();
            const std::string level = phone.RfLevel.Get();
            EXPECT_TRUE(status.empty() || status == "Registered, roaming") << status;
            // Each round writes RfLevel twice, "-79 dBm" from the network read and "17" from the
            // status read, so either may be seen; it is empty until the first write.
            EXPECT_TRUE(level.empty() || level == "-79 dBm" || level == "17") << level;
            EXPECT_EQ(phone.MemoryUsed.load(), 0);
        }
    });
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::Ok);
        EXPECT_EQ(phone.ReadPhoneStatus(), TPhoneResult::Ok);
    }
    done.store(true);
    page.join();
    EXPECT_EQ(phone.NetworkStatus.Get(), "Registered, roaming");
}

// The simulator is running, so NotSupported does not stand for a lost link; callers have to handle
// it as a result of its own.
TEST_F(AtProtocol, MemoryAndMessageCountsAreNotOffered)
{
    StartSim();
    TPhone& phone = OpenPhone();
    EXPECT_EQ(phone.ReadMemoryStatus(), TPhoneResult::NotSupported);
    EXPECT_EQ(phone.ReadSmsStatus(), TPhoneResult::NotSupported);
}

} // namespace
