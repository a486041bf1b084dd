#include "dispatch/Dispatcher.h"

#include "dispatch/QueueSignal.h"
#include "dispatch/QueuedSend.h"
#include "events/ReportEvent.h"
#include "events/TrafficCounter.h"
#include "phone/Phone.h"
#include "platform/Clock.h"
#include "routing/PrefixList.h"
#include "routing/RouteTable.h"
#include "store/MessageStore.h"

TDispatcher::TDispatcher(const TDispatchContext& Context, int RouteNo)
    : Claimer(Context.InstanceName + "/route " + std::to_string(RouteNo)), Context(Context), RouteNo(RouteNo)
{
}

bool TDispatcher::Ready(int64_t NowMs) const
{
    const TRoute& route = Context.Routes.At(RouteNo);
    return route.Enabled.load() && route.Phone.load()->Usable() && NowMs >= RestUntilMs;
}

void TDispatcher::Execute()
{
    try {
        Context.Store.ReleaseLeases(Claimer, NowMs());
    } catch (const EStoreError& error) {
        ReportEvent(KindError, error.what());
    }
    while (!Terminated()) {
        const uint64_t seen = Context.Signal.Changes();
        try {
            if (Ready(NowMs()) && DispatchOne())
                continue;
        } catch (const EStoreError& error) {
            ReportEvent(KindError, error.what());
        }
        Context.Signal.WaitPast(seen, Context.Settings.RecheckMs);
    }
}

bool TDispatcher::DispatchOne()
{
    const int64_t now = NowMs();
    Context.Store.ExpireOverdue(now);
    TRoute& route = Context.Routes.At(RouteNo);
    const TClaimRequest request{Claimer, RouteNo, PrefixRuns(route.PhonePrefix), now, Context.Settings.LeaseMs};
    const std::optional<TMessageDetail> claimed = Context.Store.Claim(request);
    if (!claimed)
        return false;
    const TQueuedSendResult result =
        SendQueued({Context.Store, Claimer, route, RouteNo, *claimed, Context.RouteBusy});
    if (!result.LeaseLost)
        EndAttempt(*claimed, result);
    return true;
}

void TDispatcher::EndAttempt(const TMessageDetail& Claimed, const TQueuedSendResult& Result)
{
    const int64_t now = NowMs();
    const TSubmitVerdict verdict = Result.Judgement.Verdict;
    const TAttemptDecision decision = DecideAfterAttempt(verdict, CountedAttempts(Claimed), now, Context.Settings);
    // Another dispatcher holds the message now: its outcome is that one's to count.
    if (!Context.Store.EndAttempt({Claimed.Message.Id, Claimer, decision.State, now, decision.RetryAtMs,
                                   Result.Judgement.Error, Result.LastPart}))
        return;
    if (decision.State == TMessageState::Sent)
        Context.Sent.Increment();
    if (decision.State == TMessageState::Failed)
        Context.NotSent.Increment();
    // Another route may take a retry at once when it comes due; the signal wakes them now.
    if (decision.State == TMessageState::Queued)
        Context.Signal.Notify();
    CountAgainstRoute(CountsAgainstRoute(verdict));
}

void TDispatcher::CountAgainstRoute(bool Failed)
{
    FailsInRow = Failed ? FailsInRow + 1 : 0;
    if (FailsInRow < Context.Settings.RouteFailLimit)
        return;
    FailsInRow = 0;
    RestUntilMs = NowMs() + Context.Settings.RouteRestMs;
    const TPhone& phone = *Context.Routes.At(RouteNo).Phone.load();
    ReportEvent(KindPhoneFailure, "Queue: GSM interface on serial port " + phone.PortName() + " rests for " +
                                      std::to_string(Context.Settings.RouteRestMs / 1000) + " s after " +
                                      std::to_string(Context.Settings.RouteFailLimit) + " failures in a row");
}
