#pragma once
#include <cstdint>

// Wall-clock moments are milliseconds since the Unix epoch; local broken-down time is
// derived from them for display.
struct TLocalTime {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

int64_t NowMs();
TLocalTime ToLocalTime(int64_t EpochMs);
// The same fields in UTC.
TLocalTime ToUtcTime(int64_t EpochMs);

// Milliseconds of a monotonic clock, for measuring intervals; wraps like a 32-bit tick count.
uint32_t GetTickCount();
void SleepMs(int Ms);
