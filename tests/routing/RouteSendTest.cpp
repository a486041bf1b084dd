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
