/*
 * Checks how replies become request results, with no line involved. A request blocks on its own
 * thread until the test passes a matching reply to HandleFrame or the time limit runs out; the
 * test then compares the result and the fields the reply filled in. The count of sent frames is
 * the only signal that a request is under way, so it is watched before a reply is handed in. Phone
 * and Protocol are new for each test but shared by the rows of a table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>

#include "phone/Phone.h"
#include "phone/nokia/NokiaProtocol.h"
#include "platform/Clock.h"

using namespace NokiaWire;

namespace {

// A phone object without a port (a type without a protocol of its own) and the frame
// protocol over it: requests go nowhere, replies are handed in by the test.
class NokiaHandleFrame : public ::testing::Test {
protected:
    // Rows that expect Timeout wait out the whole limit, so it is cut to 300 ms from the 20 and 40
    // seconds of normal running. It must still leave time for the reply to be handed in from the
    // other thread.
    static TNokiaLimits Limits()
    {
        TNokiaLimits limits;
        limits.RequestLimitMs = 300;
        limits.SubmitLimitMs = 300;
        limits.StartupPauseMs = 1;
        limits.IdentityPauseMs = 1;
        return limits;
    }

    // Runs Request on another thread, hands in the reply once the request has gone out,
    // and returns the request's result.
    TPhoneResult AnswerWith(const std::function<TPhoneResult()>& Request, uint8_t Type, const TOctets& Reply)
    {
        // The count is taken before the thread starts. Taken later, it could already include the
        // request's frame, and the loop below would wait for a second one.
        const int sent = Protocol.FramesSent();
        auto result = std::async(std::launch::async, Request);
        // Request has to send a frame, since nothing but a changed count ends this loop.
        while (Protocol.FramesSent() == sent)
            SleepMs(1);
        Protocol.HandleFrame(Type, Reply);
        return result.get();
    }

    // Phone stands before Protocol because Protocol is constructed with it; members are built in
    // this order and destroyed in reverse.
    TPhone Phone{std::nullopt};
    TNokiaProtocol Protocol{Phone, Limits()};
};

// Builds zeros with 0x01 at octet 1 and the subtype at octet 3, then sets the listed positions.
// Reply(0x08, {{5, 7}, {6, 3}}) starts 00 01 00 08 00 07 03. Positions are not checked against
// Size, so a row that sets octet 16 has to ask for 17 octets.
TOctets Reply(uint8_t Subtype, std::initializer_list<std::pair<size_t, uint8_t>> Octets = {}, size_t Size = 12)
{
    TOctets o(Size, 0);
    o[1] = 0x01;
    o[3] = Subtype;
    for (const auto& [at, value] : Octets)
        o[at] = value;
    return o;
}

} // namespace

TEST_F(NokiaHandleFrame, EveryReplyRow)
{
    TSmsMessage record;
    // The read rows capture this and the record by reference, so both must outlive the loop, and a
    // check sees what the latest read left there.
    int32_t location = 4;
    TSmsMessage submit;
    submit.Coding = TSmsCoding::Default7Bit;
    submit.Text = u"x";
    const std::function<TPhoneResult()> memory = [&] { return Protocol.ReadMemoryStatus(); };
    const std::function<TPhoneResult()> read = [&] { return Protocol.ReadMessage(location, record); };
    const std::function<TPhoneResult()> smsStatus = [&] { return Protocol.ReadSmsStatus(); };
    struct Case {
        const char* name;
        std::function<TPhoneResult()> request;
        uint8_t type;
        // The network row's octets 14 to 16 hold decimal digits, low half first: 52 F0 10 reads 2
        // 5, 0 and a filler F, 0 1, which gives "250 01".
        TOctets reply;
        // Error codes are told apart: for a read, 0x02 and 0x07 have results of their own and 0x05
        // falls to PhoneError, while a memory error with code 0x01 is ignored until the request
        // times out.
        TPhoneResult result;
        std::function<bool()> check;
    } cases[] = {
        {"submit accepted", [&] { return Protocol.SubmitMessage(submit); }, 0x02, Reply(0x02), TPhoneResult::Ok, {}},
        {"submit refused", [&] { return Protocol.SubmitMessage(submit); }, 0x02, Reply(0x03),
         TPhoneResult::SubmitFailed, {}},
        {"SMS-centre reply answers no submit", [&] { return Protocol.SubmitMessage(submit); }, 0x02, Reply(0x35),
         TPhoneResult::Timeout, {}},
        {"memory status", memory, 0x03, Reply(0x08, {{5, 7}, {6, 3}}), TPhoneResult::Ok,
         [&] { return Phone.MemoryUsed == 3 && Phone.MemoryFree == 7; }},
        {"memory error 6F", memory, 0x03, Reply(0x09, {{4, 0x6F}}), TPhoneResult::PhoneError, {}},
        {"memory error 7D", memory, 0x03, Reply(0x09, {{4, 0x7D}}), TPhoneResult::PhoneError, {}},
        {"memory error 8D", memory, 0x03, Reply(0x09, {{4, 0x8D}}), TPhoneResult::PhoneError, {}},
        {"memory error of another code goes unanswered", memory, 0x03, Reply(0x09, {{4, 0x01}}), TPhoneResult::Timeout,
         {}},
        {"phone status", [&] { return Protocol.ReadPhoneStatus(); }, 0x04, Reply(0x02, {{4, 2}, {5, 9}, {7, 1}, {8, 50}}),
         TPhoneResult::Ok,
         [&] { return Phone.PhoneState.Get() == "call in progress" && Phone.PowerSource.Get() == "AC/DC"; }},
        {"network", [&] { return Protocol.ReadNetworkState(); }, 0x0A,
         Reply(0x71, {{8, 3}, {14, 0x52}, {15, 0xF0}, {16, 0x10}}, 17), TPhoneResult::Ok,
         [&] { return Phone.NetworkCode.Get() == "250 01" && Phone.NetworkStatus.Get() == "requesting network (automatic)"; }},
        {"stored message", read, 0x14, Reply(0x08, {{4, 0x02}, {7, 0}}, 60), TPhoneResult::Ok,
         [&] { return record.Kind == TSmsKind::Received && record.Unread == 0 && record.Location == 4; }},
        {"read of an invalid location", read, 0x14, Reply(0x09, {{4, 0x02}}), TPhoneResult::InvalidLocation, {}},
        {"read of an empty location", read, 0x14, Reply(0x09, {{4, 0x07}}), TPhoneResult::EmptyLocation, {}},
        {"read refused with another code", read, 0x14, Reply(0x09, {{4, 0x05}}), TPhoneResult::PhoneError, {}},
        {"deleted", [&] { return Protocol.DeleteMessage(4); }, 0x14, Reply(0x0B), TPhoneResult::Ok, {}},
        {"SMS status", smsStatus, 0x14, Reply(0x37, {{10, 6}, {11, 2}}), TPhoneResult::Ok,
         [&] { return Phone.SmsTotal == 6 && Phone.SmsUnread == 2; }},
        {"SMS status error", smsStatus, 0x14, Reply(0x38), TPhoneResult::PhoneError, {}},
        {"reply of another type answers nothing", smsStatus, 0x40, Reply(0x37), TPhoneResult::Timeout, {}},
        {"reply of another kind answers nothing", smsStatus, 0x14, Reply(0x0B), TPhoneResult::Timeout, {}},
    };
    for (const Case& c : cases) {
        // Rows run in order on one Protocol, so a row after a timeout also shows that the
        // abandoned request does not disturb the next.
        EXPECT_EQ(AnswerWith(c.request, c.type, c.reply), c.result) << c.name;
        // An empty function marks a row with nothing to check beyond its result; calling it would
        // throw.
        if (c.check) {
            EXPECT_TRUE(c.check()) << c.name;
        }
    }
}

TEST_F(NokiaHandleFrame, SmsCentreRepliesSetTheirResult)
{
    // No request is waiting here: the reply alone sets the stored result.
    Protocol.HandleFrame(0x02, Reply(0x35));
    EXPECT_EQ(Protocol.SmscResult(), TPhoneResult::PhoneError);
    Protocol.HandleFrame(0x02, Reply(0x31));
    EXPECT_EQ(Protocol.SmscResult(), TPhoneResult::Ok);
    // Puts the error back first. Without it the Ok left by 0x31 would hide a 0x34 that sets
    // nothing.
    Protocol.HandleFrame(0x02, Reply(0x35));
    Protocol.HandleFrame(0x02, Reply(0x34));
    EXPECT_EQ(Protocol.SmscResult(), TPhoneResult::Ok);
}

TEST_F(NokiaHandleFrame, IdentityIsStoredAndAnswered)
{
    // The zero fill ends each text after its last character, so a lone 'M' at octet 25 reads as
    // the model "M". The 15 identity digits start at 9, the firmware text at 44 and the four
    // challenge octets at 50.
    TOctets o(54, 0);
    const std::string imei = "350123451234560";
    std::copy(imei.begin(), imei.end(), o.begin() + 9);
    o[25] = 'M';
    o[44] = 'F';
    const TOctets challenge = {0xA5, 0x01, 0xFF, 0x3C};
    std::copy(challenge.begin(), challenge.end(), o.begin() + 50);
    EXPECT_EQ(Protocol.ConnectPhone(), TPhoneResult::Timeout) << "no identity yet";
    // Counted after the ConnectPhone call above, so that anything it sent is not taken for the
    // answer to the identity.
    const int sent = Protocol.FramesSent();
    Protocol.HandleFrame(0x64, o);
    EXPECT_EQ(Protocol.FramesSent(), sent + 1) << "the answer goes out";
    EXPECT_EQ(Phone.Model.Get(), "M");
    EXPECT_EQ(Phone.FirmwareVersion.Get(), "F");
    EXPECT_EQ(std::string(Phone.IdentityBytes.begin(), Phone.IdentityBytes.begin() + 15), imei);
    EXPECT_EQ(Protocol.ConnectPhone(), TPhoneResult::Ok);
}

// A check thread reading and a sender submitting at once each get their own reply's result.
TEST_F(NokiaHandleFrame, ConcurrentRequestsKeepTheirOwnResults)
{
    TSmsMessage record, submit;
    submit.Coding = TSmsCoding::Default7Bit;
    submit.Text = u"x";
    int32_t location = 1;
    const int sent = Protocol.FramesSent();
    auto read = std::async(std::launch::async, [&] { return Protocol.ReadMessage(location, record); });
    auto sending = std::async(std::launch::async, [&] { return Protocol.SubmitMessage(submit); });
    // The two threads may send in either order, so the test waits for both frames before it hands
    // in any reply.
    while (Protocol.FramesSent() < sent + 2)
        SleepMs(1);
    // The two replies lead to different failures, neither of them Ok or Timeout, so a swapped,
    // lost or shared result would show.
    Protocol.HandleFrame(0x14, Reply(0x09, {{4, 0x07}}));
    Protocol.HandleFrame(0x02, Reply(0x03));
    EXPECT_EQ(read.get(), TPhoneResult::EmptyLocation);
    EXPECT_EQ(sending.get(), TPhoneResult::SubmitFailed);
}
