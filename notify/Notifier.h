#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "events/StoreTrouble.h"
#include "notify/WebhookClient.h"
#include "platform/Thread.h"

class TMessageStore;
struct TDueEvent;
struct TEventRecord;

struct TNotifierSettings {
    std::string Who; // names the thread when the store answers again ("east/notifier")
    int64_t ReassemblyTimeoutMs = 0;
    std::string WebhookUrl; // empty: events are kept, not delivered
    std::string WebhookSecret;
    int WebhookTimeoutMs = 0;
    std::string UserAgent;
};

// The one delivery thread: closes received messages whose parts are overdue, and posts the
// store's events to the webhook, oldest first, each message's in order, a batch at a time.
// A failed delivery backs off the whole webhook (one receiver) until that event's retry.
// Idle, it waits for the store's next commit (TMessageStore::Commits, and another process's
// through what app/ wires to notify the same signal), or for the next event's retry or the
// first waiting part's time-out, whichever comes first.
class TNotifier : public TThread {
public:
    TNotifier(TMessageStore& Store, TNotifierSettings Settings);
    ~TNotifier() override;

private:
    void Execute() override;
    // Closes the received messages whose parts are overdue, when the first waiting part is: a
    // look costs one query while nothing is overdue. When the next part comes due; none when
    // no part waits.
    std::optional<int64_t> CloseOverdue(int64_t NowMs);
    // Delivers the due events; how many were tried.
    size_t DeliverDue(int64_t NowMs);
    TDeliveryResult Deliver(const TDueEvent& Due);
    void Report(const std::string& Failure);
    // When a waiting part comes due.
    std::optional<int64_t> PartsDueMs();
    // When an event comes due that no commit announces, or PartsDue if sooner; none when
    // nothing waits.
    std::optional<int64_t> NextDueMs(int64_t NowMs, std::optional<int64_t> PartsDue);

    TMessageStore& Store;
    const TNotifierSettings Settings;
    std::unique_ptr<TWebhookClient> Client; // with a webhook only
    // The rest is the thread's own.
    int64_t PausedUntilMs = 0;
    std::string LastFailure; // a webhook failure, reported once until deliveries work again
    TStoreTrouble Trouble;
};
