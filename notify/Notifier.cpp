#include "notify/Notifier.h"

#include "events/ReportEvent.h"
#include "notify/DeliveryPolicy.h"
#include "notify/EventPayload.h"
#include "notify/Signature.h"
#include "notify/WebhookClient.h"
#include "notify/WebhookWire.h"
#include "platform/Clock.h"
#include "store/MessageStore.h"
#include "text/Cp1251.h"

namespace {

constexpr int IdleWaitMs = 200; // between looks at the store while nothing is due
constexpr int BatchSize = 100;

} // namespace

TNotifier::TNotifier(TMessageStore& Store, TNotifierSettings Settings)
    : Store(Store), Settings(std::move(Settings)), Trouble(this->Settings.Who)
{
    if (!this->Settings.WebhookUrl.empty())
        Client = std::make_unique<TWebhookClient>(this->Settings.WebhookUrl, this->Settings.WebhookTimeoutMs,
                                                  this->Settings.UserAgent);
}

TNotifier::~TNotifier() = default;

void TNotifier::Execute()
{
    while (!Terminated()) {
        const int64_t now = NowMs();
        size_t tried = 0;
        try {
            CloseOverdue(now);
            if (Client && now >= PausedUntilMs)
                tried = DeliverDue(now);
            Trouble.Answered();
        } catch (const EStoreError& Error) {
            Trouble.Failed(Error.what());
        }
        if (tried < BatchSize)
            SleepMs(IdleWaitMs);
    }
}

void TNotifier::CloseOverdue(int64_t NowMs) { Store.CloseOverdueParts(NowMs, Settings.ReassemblyTimeoutMs); }

size_t TNotifier::DeliverDue(int64_t NowMs)
{
    const std::vector<TDueEvent> due = Store.DueDeliveries(NowMs, NowMs - DeliveryWindowMs, BatchSize);
    std::vector<TDeliveryEnd> ends;
    for (const TDueEvent& next : due) {
        const TEventRecord& event = next.Event;
        std::string failure = Deliver(next);
        const int64_t now = ::NowMs();
        if (failure.empty()) {
            ends.push_back({event.Id, true, false, now, 0, ""});
            continue;
        }
        Report("Webhook delivery " + event.Delivery + " failed: " + failure);
        ends.push_back(FailedDelivery(event, now, std::move(failure)));
        PausedUntilMs = ends.back().RetryAtMs;
        break;
    }
    Store.EndDeliveries(ends);
    if (!ends.empty() && ends.back().Delivered && !LastFailure.empty()) {
        LastFailure.clear();
        ReportEvent(KindState, "Webhook " + Settings.WebhookUrl + " takes deliveries again");
    }
    return ends.size() == due.size() ? due.size() : 0;
}

std::string TNotifier::Deliver(const TDueEvent& Due)
{
    const TEventRecord& Event = Due.Event;
    if (!Due.Message)
        return "message " + std::to_string(Event.MessageId) + " is not in the store";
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
