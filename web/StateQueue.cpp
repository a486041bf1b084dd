/*
 * Formats a route's queue length and the age of its oldest message for the state page.
 */
#include "web/StateQueue.h"

#include <algorithm>
#include <cstdio>

#include "web/SiteTexts.h"

namespace {

// "45 s", "2 min 05 s", "3 h 07 min": two units at most, the smaller one padded.
std::string AgeText(int64_t AgeMs)
{
    // A creation time ahead of the clock counts as age 0. Fractions are dropped: 11,239,000 ms is
    // 11,239 s, shown as "3 h 07 min".
    const long long seconds = std::max<int64_t>(AgeMs, 0) / 1000;
    char text[48];
    if (seconds < 60)
        std::snprintf(text, sizeof text, "%lld s", seconds);
    else if (seconds < 3600)
        std::snprintf(text, sizeof text, "%lld min %02lld s", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds / 60 % 60);
    return text;
}

} // namespace

TQueueCells QueueCells(const TRouteQueue& Queue, int64_t NowMs)
{
    return {std::to_string(Queue.Length),
            Queue.OldestCreatedMs ? AgeText(NowMs - *Queue.OldestCreatedMs) : std::string(SiteTexts::QueueEmpty)};
}
