// The delivery thread and the receive command's runner against a fake store and a webhook
// receiver on loopback: what they post and record, and that the store's commit signal, not a
// look at the store now and then, wakes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "notify/DeliveryPolicy.h"
#include "notify/Notifier.h"
#include "notify/ReceiveCommandRunner.h"
#include "notify/WebhookWire.h"
#include "platform/Clock.h"
#include "store/ChangeSignal.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/StoreStub.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WebhookReceiver.h"

namespace {

constexpr int LongWaitMs = 10'000;
// Longer than the look at the store every 200 ms the threads used to make while idle.
constexpr int IdleMs = 500;

// The store calls the two threads make, over events kept in memory; every write notifies the
// commit signal as a real store's commit does, and every look is counted.
class TEventStore : public TStoreStub {
public:
    // A received message and its message.received event, committed.
    void Receive(int64_t EventId, int64_t MessageId)
    {
        {
            std::lock_guard hold(Lock);
            TEventRecord event;
            event.Id = EventId;
            event.Delivery = "delivery-" + std::to_string(EventId);
            event.Kind = TEventKind::MessageReceived;
            event.MessageId = MessageId;
            event.State = TMessageState::Received;
            event.CreatedMs = NowMs();
            Pending[EventId] = {event, event.CreatedMs};
            Commands.push_back(event);
            TMessageDetail message;
            message.Message.Id = MessageId;
            message.Message.Outgoing = false;
            message.Message.Number = "+79001234567";
            message.Message.Text = "hello";
            message.Message.State = TMessageState::Received;
            Messages[MessageId] = message;
        }
        Signal.Notify();
    }

    std::vector<TDeliveryEnd> Ends()
    {
        std::lock_guard hold(Lock);
        return Ended;
    }

    std::vector<int64_t> Ran()
    {
        std::lock_guard hold(Lock);
        return CommandsRan;
    }

    int Looks()
    {
        std::lock_guard hold(Lock);
        return LookCount;
    }

    std::vector<int64_t> CloseOverdueParts(int64_t, int64_t) override { return {}; }
    std::optional<int64_t> FirstWaitingPartMs() override { return std::nullopt; }

    std::vector<TDueEvent> DueDeliveries(int64_t NowMs, int64_t, int Limit) override
    {
        std::lock_guard hold(Lock);
        ++LookCount;
        std::vector<TDueEvent> due;
        for (const auto& [id, pending] : Pending)
            if (pending.DueMs <= NowMs && static_cast<int>(due.size()) < Limit) {
                const auto message = Messages.find(pending.Event.MessageId);
                due.push_back({pending.Event, message == Messages.end() ? std::nullopt : std::optional(message->second)});
            }
        return due;
    }

    std::optional<int64_t> NextEventDueMs(int64_t) override
    {
        std::lock_guard hold(Lock);
        std::optional<int64_t> next;
        for (const auto& [id, pending] : Pending)
            next = std::min(next.value_or(pending.DueMs), pending.DueMs);
        return next;
    }

    void EndDeliveries(const std::vector<TDeliveryEnd>& Ends) override
    {
        {
            std::lock_guard hold(Lock);
            for (const TDeliveryEnd& end : Ends) {
                Ended.push_back(end);
                if (end.Delivered || end.GiveUp)
                    Pending.erase(end.EventId);
                else
                    Pending[end.EventId].DueMs = end.RetryAtMs;
            }
        }
        Signal.Notify();
    }

    std::optional<TMessageDetail> Find(int64_t Id) override
    {
        std::lock_guard hold(Lock);
        const auto found = Messages.find(Id);
        return found == Messages.end() ? std::nullopt : std::optional(found->second);
    }

    std::optional<TEventRecord> NextCommandEvent(int64_t) override
    {
        std::lock_guard hold(Lock);
        ++LookCount;
        return Commands.empty() ? std::nullopt : std::optional(Commands.front());
    }

    void CommandRan(int64_t EventId) override
    {
        {
            std::lock_guard hold(Lock);
            CommandsRan.push_back(EventId);
            std::erase_if(Commands, [&](const TEventRecord& Event) { return Event.Id == EventId; });
        }
        Signal.Notify();
    }

    TChangeSignal& Commits() override { return Signal; }

private:
    struct TPending {
        TEventRecord Event;
        int64_t DueMs = 0;
    };

    TChangeSignal Signal;
    std::mutex Lock;
    std::map<int64_t, TPending> Pending;          // undelivered events by id; under Lock
    std::map<int64_t, TMessageDetail> Messages;   // under Lock
    std::vector<TEventRecord> Commands;           // events whose command has not run; under Lock
    std::vector<TDeliveryEnd> Ended;              // under Lock
    std::vector<int64_t> CommandsRan;             // under Lock
    int LookCount = 0;                            // under Lock
};

bool ShownStartingWith(TReportCapture& Events, const std::string& Start)
{
    const std::vector<std::string> lines = Events.All();
    return std::ranges::any_of(lines, [&](const std::string& Line) { return Line.starts_with(Start); });
}

// Starts Thread and ends it with the fixture, waking it through the store's signal.
template <typename TRunner>
struct TRunning {
    TRunning(TEventStore& Store, TRunner* Made) : Store(Store), Thread(Made) { EXPECT_TRUE(Thread->Resume()); }
    ~TRunning()
    {
        Thread->Terminate();
        Store.Commits().Notify();
        Thread->WaitFor();
    }
    // Waits until the thread looked at the store and then stayed away for IdleMs: it sleeps on
    // the signal, not on a timer.
    void ExpectIdle()
    {
        ASSERT_TRUE(WaitUntil([&] { return Store.Looks() > 0; }, LongWaitMs));
        SleepMs(IdleMs / 10);
        const int looks = Store.Looks();
        SleepMs(IdleMs);
        EXPECT_EQ(Store.Looks(), looks) << "the thread looked at the store with nothing committed";
    }

    TEventStore& Store;
    std::unique_ptr<TRunner> Thread;
};

class Notifier : public ::testing::Test {
protected:
    TNotifier* Made()
    {
        TNotifierSettings settings;
        settings.Who = "test/notifier";
        settings.ReassemblyTimeoutMs = 3'600'000;
        settings.WebhookUrl = Receiver.Url();
        settings.WebhookSecret = "secret";
        settings.WebhookTimeoutMs = LongWaitMs;
        settings.UserAgent = "Qarn test";
        return new TNotifier(Store, settings);
    }

    TReportCapture Events;
    TWebhookReceiver Receiver;
    TEventStore Store;
};

TEST_F(Notifier, ACommittedEventWakesItAndIsPostedAndRecordedDelivered)
{
    TRunning<TNotifier> notifier(Store, Made());
    notifier.ExpectIdle();
    const int64_t committedMs = NowMs();
    Store.Receive(7, 70);
    ASSERT_TRUE(WaitUntil([&] { return !Store.Ends().empty(); }, LongWaitMs));
    const std::vector<TWebhookReceiver::TRequest> posts = Receiver.Requests();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].Head.find(std::string(WebhookWire::EventHeader) + ": message.received"), std::string::npos);
    EXPECT_NE(posts[0].Head.find(std::string(WebhookWire::DeliveryHeader) + ": delivery-7"), std::string::npos);
    EXPECT_NE(posts[0].Head.find(WebhookWire::SignatureHeader), std::string::npos);
    EXPECT_NE(posts[0].Body.find("\"from\":\"+79001234567\""), std::string::npos) << posts[0].Body;
    // A failure guard only: the old look every 200 ms could not have met it after an idle 500 ms.
    EXPECT_LT(posts[0].AtMs - committedMs, 2000);
    const std::vector<TDeliveryEnd> ends = Store.Ends();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].EventId, 7);
    EXPECT_TRUE(ends[0].Delivered);
    notifier.ExpectIdle();
}

TEST_F(Notifier, AFailedPostBacksTheWebhookOffRecordsWhyAndIsTriedAgainWhenDue)
{
    Receiver.Plan({500});
    TRunning<TNotifier> notifier(Store, Made());
    Store.Receive(1, 10);
    Store.Receive(2, 20);
    ASSERT_TRUE(WaitUntil([&] { return Store.Ends().size() >= 3; }, LongWaitMs));
    const std::vector<TDeliveryEnd> ends = Store.Ends();
    EXPECT_EQ(ends[0].EventId, 1);
    EXPECT_FALSE(ends[0].Delivered);
    EXPECT_FALSE(ends[0].GiveUp);
    EXPECT_EQ(ends[0].Error, "HTTP 500");
    EXPECT_EQ(ends[0].RetryAtMs, ends[0].NowMs + RetryDelayMs(1));
    // The whole webhook waited for the retry: nothing went out before it, then both did.
    const std::vector<TWebhookReceiver::TRequest> posts = Receiver.Requests();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_GE(posts[1].AtMs, ends[0].RetryAtMs);
    EXPECT_TRUE(ends[1].Delivered && ends[2].Delivered);
    EXPECT_EQ(std::vector<int64_t>({ends[1].EventId, ends[2].EventId}), std::vector<int64_t>({1, 2}));
    EXPECT_EQ(Events.Count("Webhook delivery delivery-1 failed: HTTP 500"), 1);
    EXPECT_EQ(Events.Count("Webhook " + Receiver.Url() + " takes deliveries again"), 1);
}

TEST(ReceiveCommandRunner, ACommittedMessageWakesItAndItsRunIsRecorded)
{
    TReportCapture events;
    TEventStore store;
    TRunning<TReceiveCommandRunner> runner(store, new TReceiveCommandRunner(store, {"/bin/true"}, LongWaitMs, "test"));
    runner.ExpectIdle();
    store.Receive(3, 30);
    ASSERT_TRUE(WaitUntil([&] { return !store.Ran().empty(); }, LongWaitMs));
    EXPECT_EQ(store.Ran(), std::vector<int64_t>{3});
    EXPECT_TRUE(ShownStartingWith(events, "Receive command for message 30 ended with status 0"));
    runner.ExpectIdle();
}

} // namespace
