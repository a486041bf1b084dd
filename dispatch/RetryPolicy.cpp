/*
 * Final verdicts end the message at once; the other two requeue it with a growing delay until its
 * retries run out.
 */
#include "dispatch/RetryPolicy.h"

#include <algorithm>

namespace {

// Caps the shift: 30'000 ms doubled 20 times is about 364 days, far from overflowing int64_t.
constexpr int MaxDoublings = 20;

} // namespace

int CountedAttempts(const TMessageDetail& Claimed)
{
    int counted = 1; // the attempt under way
    // The attempt under way is already in the 1, hence the strict <.
    for (const TAttemptRecord& attempt : Claimed.Attempts)
        if (attempt.AttemptNo < Claimed.Message.Attempts && attempt.EndedMs && attempt.Error != InterruptedAttempt)
            ++counted;
    return counted;
}

TAttemptDecision DecideAfterAttempt(TSubmitVerdict Verdict, int Attempts, int64_t NowMs,
                                    const TDispatchSettings& Settings)
{
    switch (Verdict) {
    case TSubmitVerdict::Submitted: return {TMessageState::Sent, 0};
    case TSubmitVerdict::RefusedPermanent: return {TMessageState::Failed, 0};
    case TSubmitVerdict::LinkFailed:
    case TSubmitVerdict::RefusedTemporary:
        break;
    }
    // By default attempts 1 to 3 requeue after 30, 60 and 120 s, and the 4th fails.
    if (Attempts > Settings.SendRetries)
        return {TMessageState::Failed, 0};
    const int doublings = std::clamp(Attempts - 1, 0, MaxDoublings);
    return {TMessageState::Queued, NowMs + (Settings.RetryDelayMs << doublings)};
}

bool CountsAgainstRoute(TSubmitVerdict Verdict)
{
    return Verdict == TSubmitVerdict::LinkFailed || Verdict == TSubmitVerdict::RefusedTemporary;
}
