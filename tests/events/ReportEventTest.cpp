#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

#include "tests/support/LogFiles.h"
#include "app/EventSinks.h"
#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "ui/Terminal.h"

namespace {

// Epoch milliseconds of 13:04:05.678 local time on some day.
int64_t LocalMoment()
{
    std::tm parts{};
    parts.tm_year = 2026 - 1900, parts.tm_mon = 4, parts.tm_mday = 17;
    parts.tm_hour = 13, parts.tm_min = 4, parts.tm_sec = 5, parts.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&parts)) * 1000 + 678;
}

class ReportEventTest : public ::testing::Test {
protected:
    // The gateway's own sinks over a state of this test.
    void SetUp() override
    {
        Log.SetBaseName(Dir.Base());
        Log.SetMaxSize(200000);
        Log.SetMaxCount(20);
        State.Terminal = &Terminal;
        State.LastTickTime = LocalMoment();
        InstallEventSinks(GatewayEventSinks(State));
    }
    void TearDown() override { InstallEventSinks({}); }
    // Rows after the log's own first one.
    std::vector<TLogRow> EventRows()
    {
        if (!std::filesystem::exists(Dir.File(1)))
            return {};
        std::vector<TLogRow> rows = ReadLogRows(Dir.File(1));
        rows.erase(rows.begin());
        return rows;
    }

    TLogDir Dir;
    TEventLog Log;
    TTerminal Terminal;
    TGatewayState State;
};

} // namespace

TEST_F(ReportEventTest, KindDecidesColoursAndLogging)
{
    State.EventLog = &Log;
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
        {KindRequest, SystemWindow, 0xFF0000, nullptr},
        {KindNotFound, 0xFFF4DF, 0x071AC0, "071AC0"},
        {KindError, SystemWindow, 0x0000FF, "FF0000"},
        {0, SystemWindow, 0x000000, "000000"},
        {2, SystemWindow, 0x000000, "000000"},
        {-7, SystemWindow, 0x000000, "000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind));
        const size_t rowsBefore = EventRows().size();
        const std::string text = "event of kind " + std::to_string(c.Kind);
        ReportEvent(c.Kind, text);
        EXPECT_EQ(Terminal.Lines().front(), (TTerminalLine{c.Background, c.TextColor, "13:04:05 " + text}));
        const std::vector<TLogRow> rows = EventRows();
        ASSERT_EQ(rows.size(), rowsBefore + (c.LogColor != nullptr));
        if (c.LogColor == nullptr)
            continue;
        EXPECT_EQ(rows.back().Text, text) << "without the time prefix";
        EXPECT_EQ(rows.back().Color, c.LogColor);
    }
}

TEST_F(ReportEventTest, BeforeTheLogExistsEventsReachOnlyTheTerminal)
{
    ReportEvent(KindError, "Program failed: early");
    ReportEvent(KindState, "HTTP disabled");
    EXPECT_EQ(Terminal.Lines().size(), 2u);
    EXPECT_TRUE(Dir.Names().empty());
    State.EventLog = &Log;
    ReportEvent(KindState, "later");
    const std::vector<TLogRow> rows = EventRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, "later");
}

TEST_F(ReportEventTest, EmptyTextStillMakesALineAndARow)
{
    State.EventLog = &Log;
    ReportEvent(KindError, "");
    EXPECT_EQ(Terminal.Lines().front().Text, "13:04:05 ");
    const std::vector<TLogRow> rows = EventRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, "");
}

// The terminal stamps the time of the last tick; the log its own clock to the millisecond.
TEST_F(ReportEventTest, TerminalShowsTheLastTickLogTheCurrentTime)
{
    State.EventLog = &Log;
    const TLocalTime before = ToLocalTime(NowMs());
    ReportEvent(KindState, "one");
    State.LastTickTime = LocalMoment() + 59 * 60 * 1000 + 54 * 1000; // 14:03:59.678
    ReportEvent(KindState, "two");
    const std::vector<TTerminalLine> lines = Terminal.Lines();
    EXPECT_EQ(lines[1].Text, "13:04:05 one");
    EXPECT_EQ(lines[0].Text, "14:03:59 two");
    const TLocalTime after = ToLocalTime(NowMs());
    for (const TLogRow& row : EventRows()) {
        const int hour = std::stoi(row.Time.substr(0, 2));
        EXPECT_TRUE(hour == before.Hour || hour == after.Hour) << "stamped with the clock, not the tick: " << row.Time;
        EXPECT_EQ(row.Date.substr(6), std::to_string(after.Year));
    }
}

TEST_F(ReportEventTest, WithoutATerminalOnlyTheLog)
{
    State.Terminal = nullptr;
    State.EventLog = &Log;
    InstallEventSinks(GatewayEventSinks(State));
    ReportEvent(KindError, "no view");
    ASSERT_EQ(EventRows().size(), 1u);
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
        sinks.Show = [&, Generation](TColor, TColor, const std::string&) {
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
    sinks.Show = [&shown](TColor, TColor, const std::string& Line) { shown.push_back(Line); };
    InstallEventSinks(std::move(sinks));
    ReportEvent(KindError, "plain");
    InstallEventSinks({});
    ReportEvent(KindError, "with no sinks: nowhere");
    EXPECT_EQ(shown, std::vector<std::string>{"plain"});
}
