#include "dispatch/Dispatcher.h"

#include <utility>

#include "routing/DeliveryEvents.h"
#include "dispatch/QueuedSend.h"
#include "events/ReportEvent.h"
#include "events/TrafficCounter.h"
#include "phone/Phone.h"
#include "platform/Clock.h"
#include "routing/PrefixList.h"
#include "routing/RouteTable.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"

TDispatcher::TDispatcher(const TDispatchContext& Context, int RouteNo)
    : Claimer(Context.InstanceName + "/route " + std::to_string(RouteNo)), Context(Context), RouteNo(RouteNo),
      Trouble(Claimer)
{
}

bool TDispatcher::Ready(int64_t NowMs) const
{
    const TRoute& route = Context.Routes.At(RouteNo);
    return route.Enabled.load() && route.Phone.load()->Link.Now().SetUp() && !Resting(NowMs);
}

void TDispatcher::Execute()
{
    TakeBackHeld();
    TDispatchStep step = TDispatchStep::Claim;
    std::optional<TClaimedSend> held; // claimed when the last attempt ended
    while (!Terminated()) {
        const uint64_t seen = Context.Signal.Changes();
        if (step == TDispatchStep::Claim && !Ready(NowMs()))
            step = TDispatchStep::Wait;
        if (step != TDispatchStep::Wait)
            step = Go(held);
        if (step == TDispatchStep::Wait) {
            Context.Signal.WaitPast(seen, Context.Settings.RecheckMs);
            step = TDispatchStep::Claim;
        }
    }
}

// What it held when the process last died goes back to the queue, to be claimed again now.
void TDispatcher::TakeBackHeld()
{
    try {
        Context.Store.ReleaseLeases(Claimer, NowMs());
    } catch (const EStoreError& error) {
        ReportEvent(KindError, error.what());
    }
}

// The claim or the send step: sends Held, or else the message it claims now, and gives the
// next step: Send when the attempt's end claimed the next message, Claim when it did not,
// Wait when nothing was due or the store failed.
TDispatchStep TDispatcher::Go(std::optional<TClaimedSend>& Held)
{
    try {
        // A send the store's failure cut short left its message leased to this dispatcher,
        // which sends nothing now: it goes back to the queue at once.
        if (Trouble.Failing())
            Context.Store.ReleaseLeases(Claimer, NowMs());
        // Let go before it is sent: a store failure ending it must not send it again.
        const std::optional<TClaimedSend> current = Held ? std::exchange(Held, std::nullopt) : ClaimNext();
        if (current)
            Held = Dispatch(*current);
        Trouble.Answered();
        if (!current)
            return TDispatchStep::Wait;
        return Held ? TDispatchStep::Send : TDispatchStep::Claim;
    } catch (const EStoreError& error) {
        Trouble.Failed(error.what());
        return TDispatchStep::Wait;
    }
}

TClaimRequest TDispatcher::ClaimRequest(int64_t NowMs) const
{
    const TRoute& route = Context.Routes.At(RouteNo);
    return {.Claimer = Claimer,
            .Route = RouteNo,
            .Prefixes = PrefixRuns(route.PhonePrefix),
            .NowMs = NowMs,
            .LeaseMs = Context.Settings.LeaseMs};
}

// Claims never take an overdue message; what has passed its validity is marked expired at
// most once a recheck, not before each claim (it looks at every queued message).
std::optional<TClaimedSend> TDispatcher::ClaimNext()
{
    const int64_t now = NowMs();
    if (now >= NextExpiryMs) {
        Context.Store.ExpireOverdue(now);
        NextExpiryMs = now + Context.Settings.RecheckMs;
    }
    const std::optional<TMessageDetail> claimed = Context.Store.Claim(ClaimRequest(now));
    if (!claimed)
        return std::nullopt;
    return PlanClaimed(*claimed, *Context.Routes.At(RouteNo).Phone.load());
}

std::optional<TClaimedSend> TDispatcher::Dispatch(const TClaimedSend& Claimed)
{
    TRoute& route = Context.Routes.At(RouteNo);
    const TQueuedSendResult result = SendQueued({.Store = Context.Store,
                                                 .Claimer = Claimer,
                                                 .Route = route,
                                                 .RouteNo = RouteNo,
                                                 .Send = Claimed,
                                                 .RouteBusy = Context.RouteBusy});
    if (result.State == TQueuedSendState::LeaseLost)
        return std::nullopt;
    return EndAttempt(Claimed.Claimed, result);
}

// Ends the attempt and, while the route may go on, claims the next message and records its
// first part as writing, all in one transaction: one commit between the last part of one
// message and the first of the next, where phones sharing the store would otherwise queue
// for two.
std::optional<TClaimedSend> TDispatcher::EndAttempt(const TMessageDetail& Claimed, const TQueuedSendResult& Result)
{
    const int64_t now = NowMs();
    const TSubmitVerdict verdict = Result.Judgement.Verdict;
    const TAttemptDecision decision = DecideAfterAttempt(verdict, CountedAttempts(Claimed), now, Context.Settings);
    CountAgainstRoute(CountsAgainstRoute(verdict));
    const TAttemptEnd end{.MessageId = Claimed.Message.Id,
                          .Claimer = Claimer,
                          .State = decision.State,
                          .NowMs = now,
                          .RetryAtMs = decision.RetryAtMs,
                          .Error = Result.Judgement.Error,
                          .LastPart = Result.LastPart,
                          .UnwrittenPart = Result.Unwritten};
    std::optional<TClaimedSend> next;
    const auto opening = [&](const TMessageDetail& Next) {
        next = PlanClaimed(Next, *Context.Routes.At(RouteNo).Phone.load());
        return OpenFirstPart(*next, RouteNo);
    };
    // An expiry that is due goes before the next claim (ClaimNext).
    const bool goOn = Ready(now) && now < NextExpiryMs;
    const TEndAndClaim done = goOn ? Context.Store.EndAttemptAndClaim(end, ClaimRequest(now), opening)
                                   : TEndAndClaim{.Ended = Context.Store.EndAttempt(end), .Next = std::nullopt};
    // Another dispatcher holds the message now: its outcome is that one's to count.
    if (!done.Ended.Held)
        return std::nullopt;
    for (const TDeliveryChange& change : done.Ended.Matched)
        ReportDeliveryChange(change);
    if (done.Ended.Settled)
        ReportSettled(*done.Ended.Settled);
    if (decision.State == TMessageState::Sent)
        Context.Sent.Increment();
    if (decision.State == TMessageState::Failed)
        Context.NotSent.Increment();
    // Another route may take a retry at once when it comes due; the signal wakes them now.
    if (decision.State == TMessageState::Queued)
        Context.Signal.Notify();
    return done.Next ? std::move(next) : std::nullopt;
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
