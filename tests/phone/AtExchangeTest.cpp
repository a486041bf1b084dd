// The AT exchange against a pseudo-terminal the test answers itself: what goes over the line,
// the lock between exchanges and every time limit.
#include <gtest/gtest.h>

#include <future>
#include <random>
#include <thread>

#include "tests/support/PhoneFixture.h"
#include "phone/PhoneResult.h"
#include "phone/at/AtReply.h"
#include "sms/SmsMessage.h"
#include "platform/Clock.h"

namespace {

using AtExchange = AtPhoneFixture;

// Waits until the terminal has received Expected (whole), returning all it got.
std::string ReceiveUntil(TPseudoTerminal& Terminal, const std::string& Expected, int TimeoutMs = 5000)
{
    std::string bytes;
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps. On a time-out the bytes so
    // far are returned, so callers compare the result to notice a missing or an extra byte.
    while (bytes.find(Expected) == std::string::npos && static_cast<int>(GetTickCount() - start) < TimeoutMs) {
        char buffer[256];
        // Short waits let the loop look at its time limit even when the line stays silent.
        if (!Terminal.WaitReadable(20))
            continue;
        bytes.append(buffer, Terminal.Read(buffer, sizeof buffer).ValueOr(0));
    }
    return bytes;
}

TEST_F(AtExchange, OperationsWhileSendingTouchNoPort)
{
    StartTerminal();
    TPhone& phone = OpenPhone();
    const TSendHold sending(phone.Link);
    TSmsMessage message;
    // An arbitrary value that a refused read must leave as it is.
    int32_t location = 7;
    EXPECT_EQ(phone.ConnectPhone(), TPhoneResult::Busy);
    EXPECT_EQ(phone.ReadNetworkState(), TPhoneResult::Busy);
    EXPECT_EQ(phone.ReadPhoneStatus(), TPhoneResult::Busy);
    EXPECT_EQ(phone.ReadMessage(location, message), TPhoneResult::Busy);
    EXPECT_EQ(location, 7);
    EXPECT_EQ(phone.DeleteMessage(1), TPhoneResult::Busy);
    // These two give NotSupported even during a send, not Busy like the calls above.
    EXPECT_EQ(phone.ReadMemoryStatus(), TPhoneResult::NotSupported);
    EXPECT_EQ(phone.ReadSmsStatus(), TPhoneResult::NotSupported);
    EXPECT_EQ(Written(100), "");
}

// 7-bit "hi" to 12345, valid a day: the unit 0100110005812143F50000A702E834.
TSmsMessage ShortText()
{
    TSmsMessage message;
    message.Destination = "12345";
    // In minutes: 24 * 60.
    message.Validity = 1440;
    message.Coding = TSmsCoding::Default7Bit;
    message.Text = u"hi";
    return message;
}

// The submit is the sender's own: it goes out while a send holds the link.
TEST_F(AtExchange, SubmitIgnoresSending)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhone& phone = OpenPhone();
    const TSendHold sending(phone.Link);
    TSmsMessage message = ShortText();
    // SubmitMessage blocks until the terminal answers, so it runs on its own thread while this one
    // plays the phone.
    auto submit = std::async(std::launch::async, [&] { return phone.SubmitMessage(message); });
    // The length leaves out the centre field 01 00: the unit is 30 hex digits, 15 bytes, and 15 -
    // 2 = 13.
    EXPECT_EQ(ReceiveUntil(terminal, "\r"), "AT+CMGS=13\r");
    // The unit is held back until this prompt arrives.
    EXPECT_TRUE(terminal.Write("\r\n> ", 4));
    const std::string unit = ReceiveUntil(terminal, "\x1A\r");
    EXPECT_EQ(unit, "0100110005812143F50000A702E834\x1A\r") << "the unit in upper-case hex, Ctrl-Z, CR";
    const std::string reply = "\r\n+CMGS: 42\r\n\r\nOK\r\n";
    EXPECT_TRUE(terminal.Write(reply.data(), reply.size()));
    // Waiting for the result comes first, because the other thread writes into message until the
    // submit returns.
    EXPECT_EQ(submit.get(), TPhoneResult::Ok);
    EXPECT_EQ(message.ResultText, "42");
}

// Replies arriving in pieces of random size at random moments read the same as whole ones.
TEST_F(AtExchange, RepliesInRandomPieces)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhone& phone = OpenPhone();
    // The reply text loses the final OK and the command's own prefix at its start, and its lines
    // are joined by a bare CR. Only the first prefix goes: the second "+CMGL:" stays in the text.
    // OK alone is an EmptyReply, and an error gives its number, or nothing for a plain ERROR.
    const struct {
        const char* Command;
        std::string Reply;
        TAtExchange Result;
        const char* Text;
    } cases[] = {
        {"+CGMI", "\r\nSIEMENS\r\n\r\nOK\r\n", TAtExchange::Reply, "SIEMENS"},
        {"+CSQ", "\r\n+CSQ: 17,99\r\n\r\nOK\r\n", TAtExchange::Reply, "17,99"},
        {"+CMGD=1", "\r\nOK\r\n", TAtExchange::EmptyReply, ""},
        {"+CMGL=4", "\r\n+CMGL: 1,0,,3\r\n000000\r\n+CMGL: 2,0,,3\r\n000000\r\n\r\nOK\r\n", TAtExchange::Reply,
         "1,0,,3\r000000\r+CMGL: 2,0,,3\r000000"},
        {"+CGMR", "\r\n+CME ERROR: 100\r\n", TAtExchange::ErrorReply, "100"},
        {"+CBC", "\r\nERROR\r\n", TAtExchange::ErrorReply, ""},
    };
    // Fixed seeds keep the pieces and pauses the same from run to run. The phone is shared by the
    // 30 exchanges, so bytes left over from one would spoil the next.
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 random(seed);
        for (const auto& c : cases) {
            auto exchange = std::async(std::launch::async, [&] {
                std::string reply;
                const TAtExchange result = phone.AtCommand(c.Command, reply);
                return std::make_pair(result, reply);
            });
            const std::string expected = std::string("AT") + c.Command + "\r";
            // The reply starts only after the whole command has come in, as a phone would answer.
            EXPECT_EQ(ReceiveUntil(terminal, expected), expected) << c.Command;
            for (size_t at = 0; at < c.Reply.size();) {
                // From 1 to 6 bytes, so CR LF pairs, prefixes and the final OK can be cut in two.
                const size_t piece = std::min<size_t>(1 + random() % 6, c.Reply.size() - at);
                EXPECT_TRUE(terminal.Write(c.Reply.data() + at, piece));
                at += piece;
                std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
            }
            const auto [result, reply] = exchange.get();
            EXPECT_EQ(result, c.Result) << c.Command << " seed " << seed;
            EXPECT_EQ(reply, c.Text) << c.Command << " seed " << seed;
        }
    }
}

// While one exchange holds the port, another gives up after the lock limit without sending.
TEST_F(AtExchange, LockNotObtainedSendsNothing)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhoneLimits limits = AnsweringLimits();
    // Must stay shorter than the time the holder waits for its silent phone, or the second command
    // would get the port.
    limits.At.LockWaitMs = 100;
    TPhone& phone = OpenPhone(limits);
    auto holder = std::async(std::launch::async, [&] {
        std::string reply;
        return phone.AtCommand("+CGMI", reply);
    });
    // Seeing the command on the line proves that the holder has the lock before the second
    // exchange asks for it.
    EXPECT_EQ(ReceiveUntil(terminal, "AT+CGMI\r"), "AT+CGMI\r");
    // A refused command must clear the caller's text, not leave an old reply in it.
    std::string reply = "stale";
    EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Timeout);
    EXPECT_EQ(reply, "");
    // The two failures differ: silence after a sent command is NoLink, a lock not obtained is
    // Timeout.
    EXPECT_EQ(holder.get(), TAtExchange::NoLink);
    EXPECT_EQ(Written(50), "") << "the refused command never reached the line";

    auto after = std::async(std::launch::async, [&] {
        std::string text;
        return phone.AtCommand("+CBC", text);
    });
    EXPECT_EQ(ReceiveUntil(terminal, "AT+CBC\r"), "AT+CBC\r") << "the lock is free again";
    EXPECT_TRUE(terminal.Write("\r\nOK\r\n", 6));
    EXPECT_EQ(after.get(), TAtExchange::EmptyReply);
}

TEST_F(AtExchange, TerminatingTheWorkerEndsTheExchange)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhoneLimits limits = AnsweringLimits();
    // So many waits that silence cannot end the exchange during the test; only Terminate can.
    limits.At.ReplyMaxWaits = 100000;
    TPhone& phone = OpenPhone(limits);
    auto exchange = std::async(std::launch::async, [&] {
        std::string reply;
        return phone.AtCommand("+CGMI", reply);
    });
    // Terminate must find the exchange already waiting for its reply, not one that has yet to
    // start.
    ReceiveUntil(terminal, "AT+CGMI\r");
    phone.Terminate();
    // Silence running its full length would have given NoLink.
    EXPECT_EQ(exchange.get(), TAtExchange::Timeout);
}

TEST_F(AtExchange, WriteFailureSetsLastError)
{
    StartTerminal();
    TPhone& phone = OpenPhone();
    Terminal.reset(); // the far end hangs up
    std::string reply;
    // A command that could not be written gives Timeout here, while the submit below reports the
    // same dead line as NoLink.
    EXPECT_EQ(phone.AtCommand("+CGMI", reply), TAtExchange::Timeout);
    // LastError holds Windows-1251 text, so it is converted before it is compared with the UTF-8
    // literal.
    EXPECT_EQ(Cp1251ToUtf8(phone.LastError.Get()), "Ошибка записи в порт " + std::to_string(EIO));
    TSmsMessage message;
    EXPECT_EQ(phone.SubmitMessage(message), TPhoneResult::NoLink);
    EXPECT_EQ(message.ResultText, "No link");
}

// The limits at their full lengths.

TEST_F(AtExchange, SilenceEndsAfterFiveSeconds)
{
    StartTerminal();
    // The default limits, not the fixture's shorter ones, since their real length is what is
    // measured.
    TPhone& phone = OpenPhone(TPhoneLimits{});
    const uint32_t start = GetTickCount();
    std::string reply;
    EXPECT_EQ(phone.AtCommand("+CGMI", reply), TAtExchange::NoLink);
    // One wait less than the full 5000 ms, to allow for timer rounding.
    EXPECT_GE(GetTickCount() - start, 4900u) << "50 waits of 100 ms";
}

// "+CDS:" reports before the prompt and between a submit's reference and its OK: both kept in
// the order they came, the submit's reply as it would have been without them.
TEST_F(AtExchange, StatusReportsAroundASubmitAreKept)
{
    // The announced 25 leaves out the one-byte centre field 00: 52 hex digits are 26 bytes. The
    // two units differ, so a swapped order would show.
    const std::string first = "0006010B912143658709F1622152029145006221520291450000";
    const std::string second = "0006110B912143658709F1622152029145006221520291450046";
    TPseudoTerminal& terminal = StartTerminal();
    TPhone& phone = OpenPhone();
    TSmsMessage message = ShortText();
    auto submit = std::async(std::launch::async, [&] { return phone.SubmitMessage(message); });
    EXPECT_EQ(ReceiveUntil(terminal, "\r"), "AT+CMGS=13\r");
    // This report comes while the submit waits for its prompt, and must be neither taken for the
    // prompt nor lost.
    const std::string prompt = "\r\n+CDS: 25\r\n" + first + "\r\n\r\n> ";
    EXPECT_TRUE(terminal.Write(prompt.data(), prompt.size()));
    ReceiveUntil(terminal, "\x1A\r");
    // Here the report splits the reference from its OK, so the exchange must set it aside and go
    // on reading to the OK.
    const std::string reply = "\r\n+CMGS: 42\r\n\r\n+CDS: 25\r\n" + second + "\r\n\r\nOK\r\n";
    EXPECT_TRUE(terminal.Write(reply.data(), reply.size()));
    EXPECT_EQ(submit.get(), TPhoneResult::Ok);
    EXPECT_EQ(message.ResultText, "42");
    EXPECT_EQ(message.SubmitReference, 42);
    EXPECT_EQ(phone.TakeReportUnits(), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(phone.TakeReportUnits().empty()) << "handed over once";
}

TEST_F(AtExchange, MissingPromptWaitsTwoSeconds)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhone& phone = OpenPhone(TPhoneLimits{});
    auto submit = std::async(std::launch::async, [&] {
        std::string reply;
        // The CR inside the command divides it: the part before it goes out at once, the "00"
        // after it waits for the prompt and is then ended with Ctrl-Z and CR.
        const TAtExchange result = phone.AtCommand("+CMGS=1\r00", reply);
        return std::make_pair(result, reply);
    });
    EXPECT_EQ(ReceiveUntil(terminal, "\r"), "AT+CMGS=1\r");
    // The clock starts once the first part has arrived, a little after the wait began, so the
    // bound below is one wait short of 2000 ms.
    const uint32_t start = GetTickCount();
    // With no prompt the unit is sent all the same once the wait runs out; the command is not
    // given up.
    EXPECT_EQ(ReceiveUntil(terminal, "\r", 10000), "00\x1A\r");
    EXPECT_GE(GetTickCount() - start, 1900u) << "20 waits of 100 ms for the prompt";
    EXPECT_TRUE(terminal.Write("\r\n+CMGS: 9\r\n\r\nOK\r\n", 19));
    const auto [result, reply] = submit.get();
    EXPECT_EQ(result, TAtExchange::Reply);
    EXPECT_EQ(reply, "9");
}

TEST_F(AtExchange, LockWaitEndsAfterTwentySeconds)
{
    TPseudoTerminal& terminal = StartTerminal();
    TPhoneLimits limits;
    // At 100 ms a wait this outlasts the 20 s lock limit, so the second command cannot get the
    // port by the holder giving up.
    limits.At.ReplyMaxWaits = 1000; // the holder stays about 100 s unless terminated
    TPhone& phone = OpenPhone(limits);
    auto holder = std::async(std::launch::async, [&] {
        std::string reply;
        return phone.AtCommand("+CGMI", reply);
    });
    ReceiveUntil(terminal, "AT+CGMI\r");
    const uint32_t start = GetTickCount();
    std::string reply;
    EXPECT_EQ(phone.AtCommand("+CSQ", reply), TAtExchange::Timeout);
    EXPECT_GE(GetTickCount() - start, 19900u);
    // Without this the holder's result would take the rest of its 100 s, about 80 more.
    phone.Terminate();
    EXPECT_EQ(holder.get(), TAtExchange::Timeout);
}

} // namespace
