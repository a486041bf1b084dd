/*
 * Checks how QueueCells turns a queue's length and its oldest creation time into two texts.
 */
#include <gtest/gtest.h>

#include "web/StateQueue.h"

TEST(StateQueue, CellsShowTheLengthAndTheOldestAgeInTwoUnits)
{
    // A fixed time in milliseconds, so ages are exact. Parts of a unit are cut off, not rounded:
    // 59,999 ms give 59 s. Hours run past 24, and a creation time in the future gives 0 s.
    constexpr int64_t Now = 1'700'000'000'000;
    struct TCase {
        const char* Name;
        TRouteQueue Queue;
        const char* Length;
        const char* Age;
    } cases[] = {
        {"empty", {0, std::nullopt}, "0", "none"},
        {"just queued", {1, Now}, "1", "0 s"},
        {"under a minute", {2, Now - 59'999}, "2", "59 s"},
        {"a minute", {3, Now - 60'000}, "3", "1 min 00 s"},
        {"under an hour", {4, Now - 3'599'000}, "4", "59 min 59 s"},
        {"an hour", {5, Now - 3'600'000}, "5", "1 h 00 min"},
        {"days", {6, Now - (50 * 3600 + 9 * 60) * 1000LL}, "6", "50 h 09 min"},
        {"created by a clock ahead of this one", {7, Now + 5'000}, "7", "0 s"},
    };
    for (const TCase& row : cases) {
        const TQueueCells cells = QueueCells(row.Queue, Now);
        EXPECT_EQ(cells.Length, row.Length) << row.Name;
        EXPECT_EQ(cells.OldestAge, row.Age) << row.Name;
    }
}
