/*
 * Drives the counter by explicit ticks, one for each second, so that minutes, hours and a whole
 * day pass without waiting. AsText shows the minute, hour and day sums and, in parentheses, the
 * total, which outlives the day. The tests look for the exact tick at which an event leaves one
 * window for the next.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "events/TrafficCounter.h"

namespace {

void Ticks(TTrafficCounter& Stat, int Count)
{
    for (int i = 0; i < Count; ++i)
        Stat.Tick();
}

} // namespace

TEST(TrafficCounter, NewInstanceShowsFourZeros)
{
    TTrafficCounter stat;
    EXPECT_EQ(stat.AsText(), "0 / 0 / 0 (0)");
}

TEST(TrafficCounter, MinuteWindowHoldsAnEventForSixtyTicks)
{
    TTrafficCounter stat;
    for (int i = 0; i < 5; ++i)
        stat.Increment();
    Ticks(stat, 59);
    EXPECT_EQ(stat.SumMinute(), 5);
    stat.Tick();
    EXPECT_EQ(stat.AsText(), "0 / 5 / 5 (5)");
}

TEST(TrafficCounter, HourWindowKeepsAMinuteSlotForSixtyShifts)
{
    TTrafficCounter stat;
    Ticks(stat, 30);
    stat.Increment();
    Ticks(stat, 30); // the minute slot holding the event is shifted here, at tick 60
    EXPECT_EQ(stat.SumHour(), 1);
    // 60 ticks are done, so this stops at tick 3599, one short of the hour.
    Ticks(stat, 3600 - 60 - 1);
    EXPECT_EQ(stat.SumHour(), 1) << "59 minute shifts after its own";
    stat.Tick(); // the 60th minute shift, and the first hour shift
    EXPECT_EQ(stat.SumHour(), 0);
    EXPECT_EQ(stat.SumDay(), 1);
}

TEST(TrafficCounter, DayWindowDropsAnEventAfter24Hours)
{
    TTrafficCounter stat;
    stat.Increment();
    Ticks(stat, 86400 - 1);
    EXPECT_EQ(stat.SumDay(), 1);
    stat.Tick();
    EXPECT_EQ(stat.AsText(), "0 / 0 / 0 (1)");
}

TEST(TrafficCounter, ConcurrentIncrementsLoseNothing)
{
    TTrafficCounter stat;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&stat] {
            for (int i = 0; i < 10000; ++i)
                stat.Increment();
        });
    // 100 ticks cross the minute shift at tick 60 while increments may still be arriving, so an
    // event lost in that move would be missing from the day sum.
    std::thread ticker([&stat] { Ticks(stat, 100); });
    for (auto& thread : threads)
        thread.join();
    ticker.join();
    EXPECT_EQ(stat.TotalCount(), 80000);
    EXPECT_EQ(stat.SumDay(), 80000);
}
