// The gateway's event sinks over a state of the test's own: the terminal view, the event log
// once start-up has opened it, and the last tick's time as the stamp.
#include <gtest/gtest.h>

#include <vector>

#include "app/EventSinks.h"
#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "tests/support/LogFiles.h"
#include "ui/Terminal.h"

namespace {

class GatewaySinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        State.Terminal = &Terminal;
        State.LastTickTime = LocalMoment();
        InstallEventSinks(GatewayEventSinks(State));
    }
    // Installed sinks outlive a single test, so they are cleared before the State they read is
    // destroyed.
    void TearDown() override { InstallEventSinks({}); }

    // State is declared last and so destroyed first, before the log and terminal it points to.
    TTestEventLog Log;
    TTerminal Terminal;
    TGatewayState State;
};

TEST_F(GatewaySinks, TerminalGetsTheKindsColoursStampedWithTheStatesTick)
{
    State.EventLog = &Log.Log;
    ReportEvent(KindError, "one");
    // The base moment shows as 13:04:05; adding 59 min 54 s gives 14:03:59. The sinks are not
    // reinstalled, so the stamp must be read from State at each event.
    State.LastTickTime = LocalMoment() + 59 * 60 * 1000 + 54 * 1000; // 14:03:59.678
    ReportEvent(KindPhoneOk, "two");
    // The terminal returns the newest line first, while the log rows below run oldest first.
    EXPECT_EQ(Terminal.Lines(), (std::vector<TTerminalLine>{{0x008000, 0x000000, "14:03:59 two"},
                                                            {SystemWindow, 0x0000FF, "13:04:05 one"}}));
    const std::vector<TLogRow> rows = Log.EventRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text, "one");
    EXPECT_EQ(rows[1].Color, "008000");
}

TEST_F(GatewaySinks, BeforeTheLogExistsEventsReachOnlyTheTerminal)
{
    ReportEvent(KindError, "Program failed: early");
    ReportEvent(KindState, "HTTP disabled");
    EXPECT_EQ(Terminal.Lines().size(), 2u);
    EXPECT_TRUE(Log.Dir.Names().empty());
    // Setting the pointer is enough for the installed sinks to start logging. The two earlier
    // events are not replayed, so one row is expected.
    State.EventLog = &Log.Log;
    ReportEvent(KindState, "later");
    const std::vector<TLogRow> rows = Log.EventRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, "later");
}

TEST_F(GatewaySinks, WithoutATerminalOnlyTheLog)
{
    State.Terminal = nullptr;
    State.EventLog = &Log.Log;
    // SetUp installed sinks while Terminal was set, so they are built again from the changed
    // state.
    InstallEventSinks(GatewayEventSinks(State));
    ReportEvent(KindError, "no view");
    ASSERT_EQ(Log.EventRows().size(), 1u);
}

} // namespace
