/*
 * Reads the wall clock and a monotonic tick counter, and splits epoch milliseconds into calendar
 * fields, local or UTC, through one shared conversion.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

TLocalTime FromParts(const tm& Parts, int64_t EpochMs)
{
    TLocalTime t;
    // tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1.
    t.Year = Parts.tm_year + 1900;
    t.Month = Parts.tm_mon + 1;
    t.Day = Parts.tm_mday;
    t.Hour = Parts.tm_hour;
    t.Minute = Parts.tm_min;
    t.Second = Parts.tm_sec;
    t.Millisecond = static_cast<int>(EpochMs % 1000);
    return t;
}

} // namespace

TLocalTime ToLocalTime(int64_t EpochMs)
{
    const time_t seconds = static_cast<time_t>(EpochMs / 1000);
    tm parts{};
    localtime_r(&seconds, &parts);
    return FromParts(parts, EpochMs);
}

TLocalTime ToUtcTime(int64_t EpochMs)
{
    const time_t seconds = static_cast<time_t>(EpochMs / 1000);
    tm parts{};
    gmtime_r(&seconds, &parts);
    return FromParts(parts, EpochMs);
}

uint32_t GetTickCount()
{
    using namespace std::chrono;
    // The cast wraps after about 49.7 days. Unsigned subtraction still gives the interval across
    // the wrap: 5 - 4294967290 is 11.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(int Ms)
{
    if (Ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}
