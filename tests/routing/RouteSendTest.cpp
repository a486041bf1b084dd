// The one send step: the route's lock for the whole send and the busy notice around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "phone/Phone.h"
#include "platform/Clock.h"
#include "routing/Route.h"
#include "routing/RouteSend.h"
#include "sms/SmsMessage.h"

namespace {

// A route whose phone has no family: every send ends at once with NotSupported.
struct TInstantRoute {
    TPhone Phone{std::nullopt};
    TRoute Route;

    TInstantRoute() { Route.Phone.store(&Phone); }

    TPhoneResult Send(const TSendObserver& Observer)
    {
        TOutgoingText text;
        text.Number = "+79021234567";
        text.Text = u"Hi";
        return RouteSend(Route, text, Observer);
    }
};

} // namespace

TEST(RouteSend, WaitsForTheRouteLockThenTellsBusyAndIdle)
{
    TInstantRoute instant;
    std::vector<bool> told; // written by the sender, read after it ended
    std::future<TPhoneResult> result;
    {
        TLockGuard held(instant.Route.Lock);
        result = std::async(std::launch::async,
                            [&] { return instant.Send([&told](bool Sending) { told.push_back(Sending); }); });
        EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout)
            << "another sender holds the route";
    }
    EXPECT_EQ(result.get(), TPhoneResult::NotSupported) << "the phone's own result";
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST(RouteSend, OneRouteSendsOneMessageAtATime)
{
    TInstantRoute instant;
    std::atomic<int> busy{0}, mostBusy{0};
    const TSendObserver observer = [&](bool Sending) {
        if (!Sending) {
            --busy;
            return;
        }
        const int now = ++busy;
        mostBusy.store(std::max(mostBusy.load(), now));
        SleepMs(20); // room for another sender to slip in, were the lock not held
    };
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&] { instant.Send(observer); });
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(mostBusy.load(), 1);
    EXPECT_EQ(busy.load(), 0) << "every busy notice has its idle one";
}

TEST(RouteSend, GivesUpOnABusyRouteAfterItsWaitTime)
{
    TInstantRoute instant;
    instant.Route.LockWaitMs = 200;
    bool told = false;
    TLockGuard held(instant.Route.Lock);
    const uint32_t start = GetTickCount();
    const TPhoneResult result =
        std::async(std::launch::async, [&] { return instant.Send([&told](bool) { told = true; }); }).get();
    const uint32_t waited = GetTickCount() - start;
    EXPECT_EQ(result, TPhoneResult::Timeout);
    EXPECT_GE(waited, 190u);
    EXPECT_LT(waited, 5000u);
    EXPECT_FALSE(told) << "nothing was sent, so nothing is told";
}

// The state page's row of the route's last send: a failure shows with the phone's reply; a
// send its sender stopped (the queue lost its lease) is no failure of the phone.
TEST(RouteSend, NotesEachEndButAStoppedSend)
{
    const struct {
        TPhoneResult Result;
        const char* Error;
        TPhoneAnswer Answer;
    } cases[] = {
        {TPhoneResult::Ok, "", TPhoneAnswer::Answers},
        {TPhoneResult::SubmitFailed, "send: submit failed 38", TPhoneAnswer::Answers},
        {TPhoneResult::NoLink, "send: no link 38", TPhoneAnswer::Silent},
        {TPhoneResult::Stopped, "", TPhoneAnswer::NotYet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PhoneResultName(c.Result));
        TInstantRoute instant;
        EXPECT_EQ(RouteSendWith(instant.Route, [&c](TPhone&) { return c.Result; }, {}, "38"), c.Result);
        const TActivitySnapshot noted = instant.Route.Activity.Snapshot();
        EXPECT_EQ(noted.LastError, c.Error);
        EXPECT_EQ(noted.LastSentMs > 0, c.Result == TPhoneResult::Ok);
        EXPECT_EQ(PhoneAnswerName(instant.Route.Activity.Answer.load()), std::string(PhoneAnswerName(c.Answer)));
    }
}
