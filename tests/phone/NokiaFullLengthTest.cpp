// The frame protocol's time limits at the lengths the program runs with.
#include "tests/phone/NokiaLinkFixture.h"

using namespace NokiaWire;

namespace {

int64_t Elapsed(const std::function<TPhoneResult()>& Run, TPhoneResult& Result)
{
    const int64_t start = NowMs();
    Result = Run();
    return NowMs() - start;
}

} // namespace

TEST_F(NokiaLink, RequestGivesUpAfter20Seconds)
{
    Open(TNokiaLimits{});
    Sim->SetFaults({.NoReply = true});
    TPhoneResult result = TPhoneResult::Ok;
    const int64_t took = Elapsed([&] { return Phone->ReadNetworkState(); }, result);
    EXPECT_EQ(result, TPhoneResult::Timeout);
    EXPECT_GE(took, 20000);
    EXPECT_LT(took, 30000);
}

TEST_F(NokiaLink, SubmitGivesUpAfter40Seconds)
{
    Open(TNokiaLimits{});
    Sim->SetFaults({.NoReply = true});
    TSmsMessage m;
    m.Coding = TSmsCoding::Default7Bit;
    m.Text = u"x";
    TPhoneResult result = TPhoneResult::Ok;
    const int64_t took = Elapsed([&] { return Phone->SubmitMessage(m); }, result);
    EXPECT_EQ(result, TPhoneResult::Timeout);
    EXPECT_GE(took, 40000);
    EXPECT_LT(took, 50000);
}

// A keep-alive after about 2 s of silence; the eleventh unanswered one starts the link again.
TEST_F(NokiaLink, EleventhSilentKeepAliveRestartsTheLink)
{
    Sim->SetFaults({.NoAck = true, .NoReply = true});
    const int64_t start = NowMs();
    Open(TNokiaLimits{}, false);
    ASSERT_TRUE(WaitUntil([&] { return WireEvents().size() >= 15; }, 40000));
    const int64_t took = NowMs() - start;
    // Wake-up, the start-up's status request, ten keep-alives, the eleventh with a new start-up.
    EXPECT_EQ(WireEvents().substr(0, 15), "WKKKKKKKKKKKKWK") << WireEvents();
    EXPECT_GE(took, 11 * 41 * 50);
}
