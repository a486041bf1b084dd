#pragma once
#include <cstdint>

#include "store/EventRecords.h"

// When a webhook delivery that failed is tried again, and when it is given up.

// Events are delivered for this long after they happened, across restarts.
inline constexpr int64_t DeliveryWindowMs = 24 * 3'600'000;

// A store call that failed is tried again after this long (nothing commits meanwhile).
inline constexpr int64_t StoreRetryMs = 1000;

// The wait after the Failures-th failed delivery of an event: 1 s, doubled for each further
// failure, at most 10 minutes.
int64_t RetryDelayMs(int Failures);

// How a delivery that failed at NowMs ends: retried after RetryDelayMs, or given up when
// that retry would fall outside the event's window.
TDeliveryEnd FailedDelivery(const TEventRecord& Event, int64_t NowMs, std::string Error);
