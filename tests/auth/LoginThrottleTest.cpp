/*
 * Drives TLoginThrottle with time points passed in by hand, so no test sleeps. Reserve returns how
 * long an address must wait before its attempt, and Record then reports how that attempt ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "auth/LoginThrottle.h"

using namespace std::chrono_literals;
using TClock = TLoginThrottle::TClock;

namespace {

std::chrono::seconds Seconds(TClock::duration Wait) { return std::chrono::duration_cast<std::chrono::seconds>(Wait); }

} // namespace

TEST(LoginThrottle, SlowsAnAddressAfterFiveFailuresDoublingToThirtySeconds)
{
    TLoginThrottle throttle;
    TClock::time_point now{};
    std::vector<long> waits;
    for (int attempt = 0; attempt < 11; ++attempt) {
        const TClock::duration wait = throttle.Reserve("10.0.0.1", now);
        waits.push_back(static_cast<long>(Seconds(wait).count()));
        // The clock moves on by the wait, so the attempt is recorded at the moment it was allowed.
        // Five recorded failures cost 1 second, each further one doubles that, and after ten the
        // 32 seconds are cut to 30.
        now += wait;
        throttle.Record("10.0.0.1", false, now);
    }
    EXPECT_EQ(waits, (std::vector<long>{0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 30}));
    EXPECT_EQ(throttle.Reserve("10.0.0.2", now), TClock::duration::zero()) << "another address is not slowed";
}

TEST(LoginThrottle, ParallelAttemptsQueueAndFailuresAgeOut)
{
    TLoginThrottle throttle;
    const TClock::time_point start{};
    for (int i = 0; i < 6; ++i)
        throttle.Record("a", false, start);
    // Six failures mean 2 seconds; the second Reserve at the same moment gets 2 + 2 = 4.
    EXPECT_EQ(Seconds(throttle.Reserve("a", start)), 2s);
    EXPECT_EQ(Seconds(throttle.Reserve("a", start)), 4s) << "the second waits behind the first";
    EXPECT_EQ(throttle.Reserve("a", start + 61s), TClock::duration::zero()) << "a minute later the failures are gone";

    for (int i = 0; i < 6; ++i)
        throttle.Record("b", false, start);
    throttle.Record("b", true, start);
    EXPECT_EQ(throttle.Reserve("b", start), TClock::duration::zero()) << "a login that succeeds clears the address";
}
