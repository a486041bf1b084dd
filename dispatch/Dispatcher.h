#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "dispatch/QueuedSend.h"
#include "dispatch/RetryPolicy.h"
#include "platform/Thread.h"
#include "routing/RouteSend.h"
#include "events/StoreTrouble.h"

class TMessageStore;
class TChangeSignal;
class TRouteTable;
class TTrafficCounter;

// What every dispatcher of a process shares; it outlives them.
struct TDispatchContext {
    TRouteTable& Routes;
    TMessageStore& Store;
    TChangeSignal& Signal;
    TDispatchSettings Settings;
    std::string InstanceName;
    TTrafficCounter& Sent;    // a message sent
    TTrafficCounter& NotSent; // a message failed
    TSendObserver RouteBusy;  // around each send, as the send page's
};

// The dispatcher's loop, one step at a time: Claim (when the route is ready) and Send go
// through Go, Wait waits for the signal and gives Claim.
enum class TDispatchStep {
    Claim, // claim the most urgent due message its prefixes cover, and send it
    Send,  // send the message claimed in the transaction that ended the last attempt
    Wait,  // nothing due, the route not ready, or the store failing: wait at most RecheckMs
};

// The queue's sender for one route: while the route is on, its phone connected and it is
// not resting, claims (as "INSTANCE/route N") the most urgent due message its prefixes cover,
// sends it (SendQueued) and ends the attempt: sent, failed, or queued again with back-off;
// while it may go on, it claims the next message in the transaction of that end.
// RouteFailLimit failures in a row rest the route for RouteRestTime. Idle, it waits for the
// signal. It starts by taking back what it held when the process last died.
class TDispatcher : public TThread {
public:
    TDispatcher(const TDispatchContext& Context, int RouteNo);

    // "gw1/route 2"
    const std::string Claimer;

    // Has it stopped claiming for RouteRestTime after failures in a row? Any thread.
    bool Resting(int64_t NowMs) const { return NowMs < RestUntilMs.load(); }

private:
    void Execute() override;
    void TakeBackHeld();
    TDispatchStep Go(std::optional<TClaimedSend>& Held);
    bool Ready(int64_t NowMs) const;
    TClaimRequest ClaimRequest(int64_t NowMs) const;
    std::optional<TClaimedSend> ClaimNext();
    // Sends Claimed and ends its attempt; the next message, when it was claimed with the end.
    std::optional<TClaimedSend> Dispatch(const TClaimedSend& Claimed);
    std::optional<TClaimedSend> EndAttempt(const TMessageDetail& Claimed, const TQueuedSendResult& Result);
    void CountAgainstRoute(bool Failed);

    const TDispatchContext& Context;
    const int RouteNo;
    // The dispatcher's thread only.
    int FailsInRow = 0;
    TStoreTrouble Trouble;
    int64_t NextExpiryMs = 0;
    // Written by the dispatcher's thread, read by the heartbeat.
    std::atomic<int64_t> RestUntilMs{0};
};
