#pragma once
#include <cstdint>

#include "phone/SubmitVerdict.h"
#include "store/MessageRecords.h"
#include "store/MessageState.h"

// The queue's settings (storage/SettingsKeys.h), times in milliseconds.
struct TDispatchSettings {
    int SendRetries = 3;
    int64_t RetryDelayMs = 30'000;
    int RouteFailLimit = 5;
    int64_t RouteRestMs = 60'000;
    int64_t LeaseMs = 600'000; // longer than any send: a lease that runs out means its holder died
    int RecheckMs = 1'000;     // longest idle wait: retries come due, leases and validity run out
};

// Where a message goes after its Attempts-th attempt, judged Verdict, ended at NowMs: sent,
// failed, or queued again after RetryDelayMs doubled for each attempt before.
struct TAttemptDecision {
    TMessageState State = TMessageState::Sent;
    int64_t RetryAtMs = 0;
};
// Attempts of Claimed that count against its retries: the one under way and each earlier one
// that ended with a phone's outcome. One cut short by the gateway's own death (interrupted, or
// never ended when its lease ran out) does not count: kills of the gateway never fail a
// message.
int CountedAttempts(const TMessageDetail& Claimed);

TAttemptDecision DecideAfterAttempt(TSubmitVerdict Verdict, int Attempts, int64_t NowMs,
                                    const TDispatchSettings& Settings);

// Does the verdict count against the route (a failure in a row towards its rest)?
bool CountsAgainstRoute(TSubmitVerdict Verdict);
