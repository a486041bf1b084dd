#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/CriticalSection.h"

// Counts one kind of event over sliding windows of the last minute, hour and day, and in
// total. Tick() advances time by one second; windows are not aligned to the clock.
class TTrafficCounter {
public:
    void Increment();
    void Tick();
    int32_t SumMinute();
    int32_t SumHour();
    int32_t SumDay();
    int32_t TotalCount();
    // "3 / 41 / 977 (1204)": minute / hour / day (total)
    std::string AsText();

private:
    TCriticalSection Lock;
    // Index 0 of each ring is the oldest slot, the last index the current one.
    std::array<int32_t, 60> Seconds{};
    std::array<int32_t, 60> Minutes{};
    std::array<int32_t, 24> Hours{};
    int32_t SecondTicks = 0;
    int32_t MinuteTicks = 0;
    int32_t Total = 0;
};
