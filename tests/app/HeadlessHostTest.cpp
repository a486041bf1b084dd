#include <gtest/gtest.h>

#include <string>

#include "app/GatewayState.h"
#include "app/HeadlessHost.h"
#include "app/MainLoop.h"
#include "app/MainMessages.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "ui/Terminal.h"

namespace {

// A state with a terminal of its own, as the program entry makes it for the host.
struct TStateWithTerminal {
    TStateWithTerminal() { State.Terminal = &Terminal; }
    TTerminal Terminal;
    TGatewayState State;
};

} // namespace

TEST(HeadlessHost, EchoesTerminalLinesAsUtf8)
{
    TStateWithTerminal made;
    TTerminal& terminal = made.Terminal;
    THeadlessHost host(made.State);
    static const std::string russian = Utf8ToCp1251("Сервер запущен");
    testing::internal::CaptureStdout();
    terminal.AddLine(0, 0, "12:00:00 " + russian);
    terminal.AddLine(0, 0, "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "12:00:00 Сервер запущен\n\n");
}

TEST(HeadlessHost, FatalErrorGoesToStandardErrorOnTwoLines)
{
    TStateWithTerminal made;
    THeadlessHost host(made.State);
    testing::internal::CaptureStderr();
    host.ShowFatalError(Utf8ToCp1251("Невозможно открыть файлы"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Program failed\nНевозможно открыть файлы\n");
}

TEST(HeadlessHost, LoopKeepsTheLastTrayStateAndTicks)
{
    TStateWithTerminal made;
    THeadlessHost host(made.State, 10);
    while (MainMessages().Take(0)) {
    }
    TGatewayState& app = made.State;
    app.LastTickTime.store(0);
    // Counted in the current second of every window; 60 ticks later it has left the minute.
    app.StatReceived.Increment();
    PostTrayPicture(TTrayPicture::PhoneOn);
    PostTrayPicture(TTrayPicture::ServerError);
    host.RunMainLoopFor(100);
    EXPECT_EQ(host.TrayState(), TTrayPicture::ServerError);
    EXPECT_GT(app.LastTickTime.load(), NowMs() - 1000) << "the tick stamps its time";
    // Sixty ticks of 10 ms; a loaded machine may stretch them, and a stall costs ticks, so the
    // loop runs until they have happened (well under the 3600 that would shift the hour).
    const uint32_t start = GetTickCount();
    while (app.StatReceived.SumMinute() != 0 && GetTickCount() - start < 20000)
        host.RunMainLoopFor(100);
    EXPECT_EQ(app.StatReceived.SumMinute(), 0) << "every counter ticks each second";
    EXPECT_EQ(app.StatReceived.SumHour(), 1);
}

TEST(HeadlessHost, TicksOncePerSecondAtFullLength)
{
    TStateWithTerminal made;
    THeadlessHost host(made.State);
    TGatewayState& app = made.State;
    app.LastTickTime.store(0);
    host.RunMainLoopFor(900);
    EXPECT_EQ(app.LastTickTime.load(), 0) << "no tick before a second has passed";
    host.RunMainLoopFor(2000);
    EXPECT_NE(app.LastTickTime.load(), 0);
}
