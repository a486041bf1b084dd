/*
 * Counts each event into the newest slot of three rings at once; Tick() ages the rings by
 * shifting, and the sums add up whole rings.
 */
#include "events/TrafficCounter.h"

#include <algorithm>
#include <numeric>

namespace {

template <size_t N>
void ShiftOut(std::array<int32_t, N>& Ring)
{
    std::copy(Ring.begin() + 1, Ring.end(), Ring.begin());
    Ring.back() = 0;
}

} // namespace

void TTrafficCounter::Increment()
{
    TLockGuard guard(Lock);
    ++Seconds.back();
    ++Minutes.back();
    ++Hours.back();
    ++Total;
}

void TTrafficCounter::Tick()
{
    TLockGuard guard(Lock);
    ShiftOut(Seconds);
    // The minute ring shifts on every 60th tick and the hour ring on every 60th of those shifts,
    // that is every 3600 ticks.
    if (++SecondTicks < 60)
        return;
    SecondTicks = 0;
    ShiftOut(Minutes);
    if (++MinuteTicks < 60)
        return;
    MinuteTicks = 0;
    ShiftOut(Hours);
}

int32_t TTrafficCounter::SumMinute()
{
    TLockGuard guard(Lock);
    return std::accumulate(Seconds.begin(), Seconds.end(), 0);
}

int32_t TTrafficCounter::SumHour()
{
    TLockGuard guard(Lock);
    return std::accumulate(Minutes.begin(), Minutes.end(), 0);
}

int32_t TTrafficCounter::SumDay()
{
    TLockGuard guard(Lock);
    return std::accumulate(Hours.begin(), Hours.end(), 0);
}

int32_t TTrafficCounter::TotalCount()
{
    TLockGuard guard(Lock);
    return Total;
}

std::string TTrafficCounter::AsText()
{
    // Each call takes and releases the lock itself, so the four figures are not one snapshot: an
    // event may land between them.
    const int32_t minute = SumMinute();
    const int32_t hour = SumHour();
    const int32_t day = SumDay();
    return std::to_string(minute) + " / " + std::to_string(hour) + " / " + std::to_string(day) + " (" +
           std::to_string(TotalCount()) + ")";
}
