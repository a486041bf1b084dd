/*
 * Turns a failure count into a capped exponential wait and decides whether the next retry still
 * fits the event's window.
 */
#include "notify/DeliveryPolicy.h"

#include <algorithm>

namespace {

constexpr int64_t FirstRetryMs = 1000;
constexpr int64_t LongestWaitMs = 10 * 60'000;

} // namespace

int64_t RetryDelayMs(int Failures)
{
    // 2^10 s already passes the longest wait.
    const int doublings = std::clamp(Failures - 1, 0, 10);
    // Failure 3 waits 4000 ms, failure 10 waits 512000; from failure 11 on, 1024000 is cut to
    // 600000.
    return std::min(FirstRetryMs << doublings, LongestWaitMs);
}

TDeliveryEnd FailedDelivery(const TEventRecord& Event, int64_t NowMs, std::string Error)
{
    // The failure just met is not yet in Attempts, hence the 1.
    const int64_t retryAt = NowMs + RetryDelayMs(Event.Attempts + 1);
    const bool giveUp = retryAt > Event.CreatedMs + DeliveryWindowMs;
    return {Event.Id, false, giveUp, NowMs, giveUp ? NowMs : retryAt, std::move(Error)};
}
