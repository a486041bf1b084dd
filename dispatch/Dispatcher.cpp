#include "dispatch/Dispatcher.h"

#include "dispatch/DeliveryEvents.h"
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
    : Claimer(Context.InstanceName + "/route " + std::to_string(RouteNo)), Context(Context), RouteNo(RouteNo),
      Trouble(Claimer)
{
}

bool TDispatcher::Ready(int64_t NowMs) const
{
    const TRoute& route = Context.Routes.At(RouteNo);
    return route.Enabled.load() && route.Phone.load()->Usable() && !Resting(NowMs);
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
        if (Ready(NowMs())) {
            try {
                // A send the store's failure cut short left its message leased to this
                // dispatcher, which sends nothing now: it goes back to the queue at once.
                if (Trouble.Failing())
                    Context.Store.ReleaseLeases(Claimer, NowMs());
                const bool dispatched = DispatchOne();
                Trouble.Answered();
                if (dispatched)
                    continue;
            } catch (const EStoreError& error) {
                Trouble.Failed(error.what());
            }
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
    const TAttemptEnded ended = Context.Store.EndAttempt(
        {Claimed.Message.Id, Claimer, decision.State, now, decision.RetryAtMs, Result.Judgement.Error});
    if (ended.Settled)
        ReportSettled(*ended.Settled);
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
