// ReportEvent and its sinks: what each kind shows and logs, and the stamp of the last tick.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "events/EventLog.h"
#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "tests/support/LogFiles.h"
#include "tests/support/ReportCapture.h"

namespace {

// The Log and LastTick sinks over a log and a tick of the test's own.
TEventSinks LoggedAt(TEventLog& Log, const int64_t& Tick)
{
    TEventSinks sinks;
    sinks.Log = [&Log](TColor Color, const std::string& Text) { Log.AddEvent(Color, Text); };
    sinks.LastTick = [&Tick] { return Tick; };
    return sinks;
}

} // namespace

TEST(ReportEvent, KindDecidesColoursAndLogging)
{
    TTestEventLog log;
    const int64_t tick = LocalMoment();
    TReportCapture shown(LoggedAt(log.Log, tick));
    const struct {
        int Kind;
        TColor Background, TextColor;
        const char* LogColor; // nullptr: not logged
    } cases[] = {
        {KindState, SystemWindow, 0x800000, "000080"},
        {KindInfo, SystemWindow, 0x800000, nullptr},
        {KindPhoneOk, 0x008000, 0x000000, "008000"},
        {KindAtPhoneProblem, 0xDFF4FF, 0x071AC0, "071AC0"},
        {KindPhoneFailure, 0xDFF4FF, 0x0000FF, "FF0000"},
        {KindDelivery, SystemWindow, 0x008000, "008000"},
        {KindRequest, SystemWindow, 0xFF0000, nullptr},
        {KindNotFound, 0xFFF4DF, 0x071AC0, "071AC0"},
        {KindError, SystemWindow, 0x0000FF, "FF0000"},
        {0, SystemWindow, 0x000000, "000000"},
        {2, SystemWindow, 0x000000, "000000"},
        {-7, SystemWindow, 0x000000, "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind));
        const size_t rowsBefore = log.EventRows().size();
        const std::string text = "event of kind " + std::to_string(c.Kind);
        ReportEvent(c.Kind, text);
        EXPECT_EQ(shown.Shown().back(), (TShownLine{c.Background, c.TextColor, "13:04:05 " + text}));
        const std::vector<TLogRow> rows = log.EventRows();
        ASSERT_EQ(rows.size(), rowsBefore + (c.LogColor != nullptr));
        if (c.LogColor == nullptr)
            continue;
        EXPECT_EQ(rows.back().Text, text) << "without the time prefix";
        EXPECT_EQ(rows.back().Color, c.LogColor);
    }
}

TEST(ReportEvent, EmptyTextStillMakesALineAndARow)
{
    TTestEventLog log;
    const int64_t tick = LocalMoment();
    TReportCapture shown(LoggedAt(log.Log, tick));
    ReportEvent(KindError, "");
    EXPECT_EQ(shown.All(), std::vector<std::string>{"13:04:05 "});
    const std::vector<TLogRow> rows = log.EventRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, "");
}

// A shown line carries the time of the last tick; the log its own clock to the millisecond.
TEST(ReportEvent, LinesShowTheLastTickLogRowsTheCurrentTime)
{
    TTestEventLog log;
    int64_t tick = LocalMoment();
    TReportCapture shown(LoggedAt(log.Log, tick));
    const TLocalTime before = ToLocalTime(NowMs());
    ReportEvent(KindState, "one");
    tick = LocalMoment() + 59 * 60 * 1000 + 54 * 1000; // 14:03:59.678
    ReportEvent(KindState, "two");
    EXPECT_EQ(shown.All(), (std::vector<std::string>{"13:04:05 one", "14:03:59 two"}));
    const TLocalTime after = ToLocalTime(NowMs());
    for (const TLogRow& row : log.EventRows()) {
        const int hour = std::stoi(row.Time.substr(0, 2));
        EXPECT_TRUE(hour == before.Hour || hour == after.Hour) << "stamped with the clock, not the tick: " << row.Time;
        EXPECT_EQ(row.Date.substr(6), std::to_string(after.Year));
    }
}
// Threads keep reporting while the sinks are replaced again and again: once an install has
// returned, the sinks it replaced are never called again.
TEST(EventSinks, ReplacedSinksGetNothingOnceTheInstallReturns)
{
    constexpr int Installs = 100;
    std::atomic<int> retired{-1}; // sinks of this generation and older are replaced
    std::atomic<int> reached{-1}; // the newest generation a sink was called for
    std::atomic<int> lateCalls{0};
    std::atomic<bool> stop{false};
    const auto sinksOf = [&](int Generation) {
        TEventSinks sinks;
        sinks.Show = [&, Generation](TColor, TColor, const std::string&, TEventSeverity) {
            reached.store(Generation);
            if (Generation <= retired.load())
                lateCalls.fetch_add(1);
        };
        return sinks;
    };
    std::vector<std::thread> reporters;
    for (int t = 0; t < 4; ++t)
        reporters.emplace_back([&stop] {
            while (!stop.load())
                ReportEvent(KindInfo, "busy");
        });
    for (int generation = 0; generation < Installs && reached.load() == generation - 1; ++generation) {
        InstallEventSinks(sinksOf(generation));
        retired.store(generation - 1);
        // Each generation is called at least once before it is replaced.
        const int64_t start = NowMs();
        while (reached.load() < generation && NowMs() - start < 5000)
            std::this_thread::yield();
    }
    InstallEventSinks({});
    retired.store(Installs);
    stop.store(true);
    for (std::thread& reporter : reporters)
        reporter.join();
    EXPECT_EQ(reached.load(), Installs - 1) << "every generation was called";
    EXPECT_EQ(lateCalls.load(), 0);
}

TEST(EventSinks, WithoutATickLinesAreShownUnstamped)
{
    std::vector<std::string> shown;
    TEventSinks sinks;
    sinks.Show = [&shown](TColor, TColor, const std::string& Line, TEventSeverity) { shown.push_back(Line); };
    InstallEventSinks(std::move(sinks));
    ReportEvent(KindError, "plain");
    InstallEventSinks({});
    ReportEvent(KindError, "with no sinks: nowhere");
    EXPECT_EQ(shown, std::vector<std::string>{"plain"});
}
