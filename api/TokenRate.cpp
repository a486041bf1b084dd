/*
 * Holds a token to its rate with one stored moment instead of a count of calls.
 */
#include "api/TokenRate.h"

#include <algorithm>

std::optional<int> TTokenRate::Take(int PerMinute, TClock::time_point Now)
{
    using namespace std::chrono;
    // PerMinute must be above 0. With 4, share is 15 s and burst 45 s: four calls at once pass,
    // and a fifth waits 15 s.
    const TClock::duration share = duration_cast<TClock::duration>(minutes(1)) / PerMinute;
    const TClock::duration burst = share * (PerMinute - 1);
    const TClock::time_point free = std::max(NextFree, Now);
    if (free - Now > burst) {
        const auto wait = ceil<seconds>(free - burst - Now);
        return std::max<int>(1, static_cast<int>(wait.count()));
    }
    NextFree = free + share;
    return std::nullopt;
}
