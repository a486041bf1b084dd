// The AT engine against qarn-phonesim as today's modems behave: a SIM with a PIN, a modem of
// another maker that needs PDU mode and its storage chosen, unsolicited lines at random
// moments, and a modem that hangs until its line is opened again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>

#include "tests/support/PhoneFixture.h"
#include "tests/support/WaitUntil.h"
#include "phone/PhoneResult.h"
#include "phone/at/AtReply.h"
#include "sms/SmsMessage.h"
#include "sms/SmsPdu.h"
#include "sms/StatusReport.h"

namespace {

// SMSC +31624000000, from +31641600986, 7-bit "How are you?".
const char* const HowAreYou = "07911326040000F0040B911346610089F60000208062917314080CC8F71D14969741F977FD07";

using AtModem = AtPhoneFixture;

TSmsMessage Outgoing()
{
    TSmsMessage message;
    message.Destination = "+12345678901";
    message.Validity = 1440;
    message.Coding = TSmsCoding::Default7Bit;
    message.Text = u"noise";
    return message;
}

TPhoneLimits QuickSimLimits()
{
    TPhoneLimits limits = AnsweringLimits();
    limits.At.SimReadyMs = 5000;
    limits.At.SimPollMs = 100;
    return limits;
}

std::string SimState(TPhone& Phone)
{
    std::string reply;
    Phone.AtCommand("+CPIN?", reply);
    return reply;
}

// Right, wrong, missing and slow PINs, and a SIM that wants its PUK. A stopped SIM is not
// asked again: after a refused PIN and a second connect one more wrong PIN leaves the SIM
// short of its PUK, so the engine entered its PIN only once.
TEST_F(AtModem, SimPin)
{
    const struct {
        const char* Name;
        std::vector<std::string> Options;
        const char* StoredPin;
        int WrongBefore; // wrong PINs the test enters before the connect
        TPhoneResult Result;
        TSimStop Stop;
    } cases[] = {
        {"right PIN", {"--pin", "1234"}, "1234", 0, TPhoneResult::Ok, TSimStop::None},
        {"slow SIM", {"--pin", "1234", "--sim-ready-after", "700"}, "1234", 0, TPhoneResult::Ok, TSimStop::None},
        {"no PIN asked", {}, "1234", 0, TPhoneResult::Ok, TSimStop::None},
        {"wrong PIN", {"--pin", "1234"}, "4321", 0, TPhoneResult::NoLink, TSimStop::PinRefused},
        {"no PIN stored", {"--pin", "1234"}, "", 0, TPhoneResult::NoLink, TSimStop::PinMissing},
        {"PUK", {"--pin", "1234"}, "1234", 3, TPhoneResult::NoLink, TSimStop::PukNeeded},
    };
    for (const auto& c : cases) {
        StartSim(c.Options);
        TPhone& phone = OpenPhone(QuickSimLimits());
        phone.SimPin = c.StoredPin;
        std::string reply;
        for (int i = 0; i < c.WrongBefore; ++i)
            phone.AtCommand("+CPIN=\"0000\"", reply);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(phone.ConnectPhone(), c.Result) << c.Name;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(phone.Link.Now().SimStop, c.Stop) << c.Name << ": " << SimStopName(phone.Link.Now().SimStop);
        EXPECT_EQ(phone.Link.Now().Usable(), c.Stop == TSimStop::None) << c.Name;
        if (c.Result == TPhoneResult::Ok) {
            EXPECT_EQ(SimState(phone), "READY") << c.Name;
        }
        if (c.Options.size() > 2) {
            EXPECT_GE(took, std::chrono::milliseconds(700)) << c.Name;
        }
        if (c.Stop == TSimStop::PinRefused) {
            EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::NoLink);
            phone.AtCommand("+CPIN=\"0000\"", reply);
            EXPECT_EQ(SimState(phone), "SIM PIN") << "two wrong PINs so far, not three";
        }
    }
}

// The generic modem lists nothing until PDU mode and SIM storage are chosen, and refuses the
// old family's empty centre field 01 00: after the connect it lists, deletes and submits.
TEST_F(AtModem, GenericModemIsPreparedAtConnect)
{
    WriteWholeFile(Inbox() + "1.hex", HowAreYou);
    StartSim({"--modem", "generic"});
    TPhone& phone = OpenPhone();
    int32_t location = 0;
    TSmsMessage received;
    EXPECT_EQ(phone.ReadMessage(location, received), TPhoneResult::PhoneError) << "text mode";
    ASSERT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    EXPECT_TRUE(phone.OtherMaker.load());
    EXPECT_EQ(phone.Model.Get(), "GENERIC USB MODEM");
    ASSERT_EQ(phone.ReadMessage(location, received), TPhoneResult::Ok);
    EXPECT_EQ(received.Text, u"How are you?");
    EXPECT_EQ(phone.DeleteMessage(location), TPhoneResult::Ok);
    EXPECT_TRUE(SortedNames(Inbox()).empty());
    TSmsMessage message = Outgoing();
    EXPECT_EQ(phone.SubmitMessage(message), TPhoneResult::Ok) << message.ResultText;
    EXPECT_TRUE(ReadTextFile(Outbox()).starts_with("0011")) << "the zero-length centre field 00";

    phone.OtherMaker.store(false);
    message = Outgoing();
    EXPECT_EQ(phone.SubmitMessage(message), TPhoneResult::SubmitFailed);
    EXPECT_EQ(message.ResultText, "304") << "the old family's 01 00 is refused";
}

// Unsolicited lines about every 2 ms, also between the lines of replies (seeded): 1,000
// submits, each with the reference that follows the one before, and lists and deletes among
// them, every result right.
TEST_F(AtModem, UnsolicitedLinesNeverTakeAReplysPlace)
{
    constexpr int Submits = 1000;
    StartSim({"--modem", "generic", "--unsolicited", "2", "--seed", "19"});
    TPhone& phone = OpenPhone();
    ASSERT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    const auto start = std::chrono::steady_clock::now();
    int wrong = 0;
    for (int i = 1; i <= Submits; ++i) {
        TSmsMessage message = Outgoing();
        const TPhoneResult result = phone.SubmitMessage(message);
        wrong += result != TPhoneResult::Ok || message.ResultText != std::to_string((i - 1) % 255 + 1);
        if (i % 100 != 0)
            continue;
        WriteWholeFile(Inbox() + std::to_string(i) + ".hex", HowAreYou);
        int32_t location = 0;
        TSmsMessage received;
        wrong += phone.ReadMessage(location, received) != TPhoneResult::Ok || received.Text != u"How are you?";
        wrong += phone.DeleteMessage(location) != TPhoneResult::Ok;
        wrong += phone.ReadMessage(location, received) != TPhoneResult::EmptyLocation;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(wrong, 0);
    std::printf("%d submits and %d lists and deletes under unsolicited noise: %.2f s, %d wrong\n", Submits,
                Submits / 100, seconds, wrong);
}

// A modem that stops answering after 13 commands: HangLimit silent exchanges in a row open its
// port again, which restarts it, and the next connect reaches it. One reopening, and the
// phone counts as hung (no route for sends) until it is connected again.
TEST_F(AtModem, HangIsRecoveredByOpeningThePortAgain)
{
    StartSim({"--hang-after", "13"});
    TPhoneLimits limits = SilentLimits();
    limits.At.HangLimit = 3;
    TPhone& phone = OpenPhone(limits);
    std::atomic<int> reopened{0}, lost{0};
    phone.OnPortChange = [&](TPortChange Change) {
        reopened += Change == TPortChange::Reopened;
        lost += Change == TPortChange::Lost;
    };
    EXPECT_FALSE(phone.Link.Now().SetUp()) << "open, not yet connected";
    ASSERT_EQ(phone.ConnectPhone(), TPhoneResult::Ok); // 12 commands
    EXPECT_TRUE(phone.Link.Now().SetUp());
    std::string reply;
    ASSERT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Reply);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::NoLink) << i;
    EXPECT_TRUE(phone.Link.Now().Hung());
    EXPECT_FALSE(phone.Link.Now().Usable());
    ASSERT_TRUE(WaitUntil([&] { return reopened.load() == 1 && phone.Link.Now().PortOpen(); }));
    EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Reply);
    EXPECT_FALSE(phone.Link.Now().Usable()) << "hung until it is connected again";
    EXPECT_FALSE(phone.Link.Now().SetUp()) << "opened again, not connected since";
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(phone.Link.Now().Usable());
    EXPECT_TRUE(phone.Link.Now().SetUp());
    EXPECT_EQ(reopened.load(), 1);
    EXPECT_EQ(lost.load(), 0);
    std::printf("hang recovered %.2f s after the first unanswered command (3 of %d ms each)\n", seconds,
                limits.At.ReplyWaitMs * limits.At.ReplyMaxWaits);
}

// A phone that sends its reports as "+CDS:" lines right after the submits' replies: the next
// exchanges keep them, in the order of the submits, with the references the submits got.
TEST_F(AtModem, ReportLinesAfterSubmitsAreKeptInOrder)
{
    StartSim({"--cds", "--reports", "failed:0x46"});
    TPhone& phone = OpenPhone();
    ASSERT_EQ(phone.ConnectPhone(), TPhoneResult::Ok);
    std::vector<int> references;
    for (int i = 0; i < 3; ++i) {
        TSmsMessage message = Outgoing();
        message.Kind = TSmsKind::StatusReport; // asks for a report
        ASSERT_EQ(phone.SubmitMessage(message), TPhoneResult::Ok);
        references.push_back(message.SubmitReference);
    }
    std::vector<std::string> units;
    ASSERT_TRUE(WaitUntil([&] {
        std::string reply;
        EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Reply);
        EXPECT_EQ(reply, "17,99");
        for (std::string& unit : phone.TakeReportUnits())
            units.push_back(std::move(unit));
        return units.size() >= references.size();
    }, 10000));
    ASSERT_EQ(units.size(), references.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const TResult<TStatusReport, TDecodeError> report = DecodeHexReport(units[i]);
        ASSERT_TRUE(report) << units[i];
        EXPECT_EQ(report.Value().Reference, references[i]) << i;
        EXPECT_EQ(report.Value().Recipient, "+12345678901") << i;
        EXPECT_EQ(report.Value().Status, 0x46) << i;
    }
}

} // namespace
