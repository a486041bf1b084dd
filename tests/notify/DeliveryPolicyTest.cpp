/*
 * Checks the retry delay after failed deliveries and the moment at which a failed event is given
 * up.
 */
#include <gtest/gtest.h>

#include "notify/DeliveryPolicy.h"

namespace {

TEST(DeliveryPolicy, BacksOffByDoublingUpToTenMinutes)
{
    // The delay is 1000 ms doubled per failure after the first: 10 failures give 512,000, and 11
    // would give 1,024,000 but are capped at 600,000.
    const std::pair<int, int64_t> cases[] = {{0, 1000}, {1, 1000}, {2, 2000}, {3, 4000}, {10, 512'000},
                                             {11, 600'000}, {1000, 600'000}};
    for (const auto& [failures, delay] : cases)
        EXPECT_EQ(RetryDelayMs(failures), delay) << failures << " failures";
}

TEST(DeliveryPolicy, GivesUpOnceTheNextTryFallsOutsideTheDay)
{
    TEventRecord event;
    event.Id = 7;
    event.CreatedMs = 1'000'000;
    event.Attempts = 2;
    // Two earlier attempts plus this one make three failures, so the delay is 4000 ms and the
    // retry lands exactly on the window's end, which still counts as inside. One millisecond later
    // it falls outside.
    const TDeliveryEnd retried = FailedDelivery(event, event.CreatedMs + DeliveryWindowMs - 4000, "HTTP 500");
    EXPECT_FALSE(retried.GiveUp);
    EXPECT_EQ(retried.RetryAtMs, event.CreatedMs + DeliveryWindowMs);
    EXPECT_EQ(retried.Error, "HTTP 500");
    EXPECT_EQ(retried.EventId, 7);
    const TDeliveryEnd last = FailedDelivery(event, event.CreatedMs + DeliveryWindowMs - 3999, "HTTP 500");
    EXPECT_TRUE(last.GiveUp);
    EXPECT_FALSE(last.Delivered);
}

} // namespace
