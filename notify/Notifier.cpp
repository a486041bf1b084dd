/*
 * Runs the delivery thread's loop: each pass closes overdue messages, posts due events to the
 * webhook, then waits for a commit or the next due time. Posting stops at the first failure, whose
 * retry time becomes PausedUntilMs and holds back later posts until then. LastFailure lives across
 * passes, so a run of failures is reported once. A store error ends the pass, and the next one
 * starts after StoreRetryMs at the latest.
 */
#include "notify/Notifier.h"

#include "events/ReportEvent.h"
#include "notify/DeliveryPolicy.h"
#include "notify/EventPayload.h"
#include "notify/Signature.h"
#include "notify/WebhookClient.h"
#include "notify/WebhookWire.h"
#include "platform/Clock.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

constexpr int BatchSize = 100;

std::optional<int64_t> Earliest(std::optional<int64_t> A, std::optional<int64_t> B)
{
    // With one side empty the other is the answer, and two empty ones give none.
    if (!A || !B)
        return A ? A : B;
    return std::min(*A, *B);
}

} // namespace

TNotifier::TNotifier(TMessageStore& Store, TNotifierSettings Settings)
    : Store(Store), Settings(std::move(Settings)), Trouble(this->Settings.Who)
{
    // this-> matters: the parameter of the same name has been moved from above.
    if (!this->Settings.WebhookUrl.empty())
        Client = std::make_unique<TWebhookClient>(this->Settings.WebhookUrl, this->Settings.WebhookTimeoutMs,
                                                  this->Settings.UserAgent);
}

TNotifier::~TNotifier() = default;

void TNotifier::Execute()
{
    TChangeSignal& commits = Store.Commits();
    while (!Terminated()) {
        // Before the look: a commit during it ends the wait at once.
        const uint64_t seen = commits.Changes();
        const int64_t now = NowMs();
        bool more = false;
        std::optional<int64_t> dueMs;
        try {
            const std::optional<int64_t> partsDue = CloseOverdue(now);
            more = Client && now >= PausedUntilMs && DeliverDue(now) == BatchSize;
            // A full batch means more may be due, so the loop looks again without a wait and needs
            // no due time.
            if (!more)
                dueMs = NextDueMs(now, partsDue);
            Trouble.Answered();
        } catch (const EStoreError& Error) {
            Trouble.Failed(Error.what());
            dueMs = now + StoreRetryMs;
        }
        if (more)
            continue;
        // The pass itself took time, so the due time may have gone by; the wait is then 0.
        if (dueMs)
            commits.WaitPast(seen, std::max<int64_t>(0, *dueMs - NowMs()));
        else
            commits.WaitPast(seen);
    }
}

std::optional<int64_t> TNotifier::PartsDueMs()
{
    if (const std::optional<int64_t> first = Store.FirstWaitingPartMs())
        return *first + Settings.ReassemblyTimeoutMs;
    return std::nullopt;
}

std::optional<int64_t> TNotifier::NextDueMs(int64_t NowMs, std::optional<int64_t> PartsDue)
{
    std::optional<int64_t> due = PartsDue;
    // An event due during a pause counts from the pause's end: due at 5000 with PausedUntilMs 9000
    // gives 9000. With 5000 the loop would wake again and again and post nothing.
    if (Client)
        if (const std::optional<int64_t> event = Store.NextEventDueMs(NowMs - DeliveryWindowMs))
            due = Earliest(due, std::max(*event, PausedUntilMs));
    return due;
}

// The first waiting part is the first part of its message: none is overdue before it is.
std::optional<int64_t> TNotifier::CloseOverdue(int64_t NowMs)
{
    const std::optional<int64_t> due = PartsDueMs();
    if (!due || *due > NowMs)
        return due;
    Store.CloseOverdueParts(NowMs, Settings.ReassemblyTimeoutMs);
    // Asked again, since the closing may have left a later part as the first one waiting.
    return PartsDueMs();
}

size_t TNotifier::DeliverDue(int64_t NowMs)
{
    const std::vector<TDueEvent> due = Store.DueDeliveries(NowMs, NowMs - DeliveryWindowMs, BatchSize);
    std::vector<TDeliveryEnd> ends;
    for (const TDueEvent& next : due) {
        const TEventRecord& event = next.Event;
        const TDeliveryResult delivered = Deliver(next);
        // Read after each post, which takes time of its own; the :: is needed because the
        // parameter hides the function.
        const int64_t now = ::NowMs();
        if (delivered) {
            ends.push_back({event.Id, true, false, now, 0, ""});
            continue;
        }
        const std::string& reason = delivered.Error().Reason;
        Report("Webhook delivery " + event.Delivery + " failed: " + reason);
        ends.push_back(FailedDelivery(event, now, reason));
        PausedUntilMs = ends.back().RetryAtMs;
        break;
    }
    if (ends.empty())
        return 0;
    Store.EndDeliveries(ends);
    // A failure ends the batch, so a last entry that was delivered means that none in it failed.
    if (!ends.empty() && ends.back().Delivered && !LastFailure.empty()) {
        LastFailure.clear();
        ReportEvent(KindState, "Webhook " + Settings.WebhookUrl + " takes deliveries again");
    }
    // Fewer ends than due events means a failure cut the batch short: 3 tried of 100 gives 0, and
    // Execute waits instead of looking again.
    return ends.size() == due.size() ? due.size() : 0;
}

TDeliveryResult TNotifier::Deliver(const TDueEvent& Due)
{
    const TEventRecord& Event = Due.Event;
    // A missing message counts as a failed delivery, so it pauses the webhook too.
    if (!Due.Message)
        return TDeliveryFailure{"message " + std::to_string(Event.MessageId) + " is not in the store"};
    // Built once, because the signature must cover the very bytes that are posted.
    const std::string body = EventBody(Event, *Due.Message);
    return Client->Post({WebhookWire::ContentType, std::string(WebhookWire::EventHeader) + ": " + EventKindName(Event.Kind),
                         std::string(WebhookWire::DeliveryHeader) + ": " + Event.Delivery,
                         std::string(WebhookWire::SignatureHeader) + ": " + WebhookSignature(Settings.WebhookSecret, body)},
                        body);
}

// The first of a run of failures is reported; the run ends with the next delivery that works.
void TNotifier::Report(const std::string& Failure)
{
    if (!LastFailure.empty())
        return;
    LastFailure = Failure;
    ReportEvent(KindError, Utf8ToCp1251(Failure));
}
