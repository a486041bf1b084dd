#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>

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

// A waiting Take and how long it waited when Post runs 50 ms after it began.
template <typename TPost> std::pair<std::optional<TMainMessage>, uint32_t> TakenAfter(TPost Post, int TimeoutMs)
{
    const uint32_t start = GetTickCount();
    std::thread poster([&] {
        SleepMs(50);
        Post();
    });
    std::optional<TMainMessage> taken = MainMessages().Take(TimeoutMs);
    const uint32_t waited = GetTickCount() - start;
    poster.join();
    return {taken, waited};
}

TEST(HeadlessHost, TrayPicturesWaitForTheLoopsNextWakeUpWhileOtherMessagesWakeIt)
{
    TStateWithTerminal made;
    while (MainMessages().Take(0)) {
    }
    const auto picture = [] { PostTrayPicture(TTrayPicture::PhoneOn); };
    {
        THeadlessHost host(made.State);
        const auto [quiet, waited] = TakenAfter(picture, 600);
        ASSERT_TRUE(quiet);
        EXPECT_EQ(quiet->Picture, TTrayPicture::PhoneOn);
        EXPECT_GE(waited, 590u) << "a picture woke the loop";
        const auto [restart, restartWaited] = TakenAfter(PostRestartInPlace, 5000);
        ASSERT_TRUE(restart);
        EXPECT_EQ(restart->Type, TMainMessage::Kind::RestartInPlace);
        EXPECT_LT(restartWaited, 4000u);
    }
    // Without the headless host (a desktop host shows them) pictures wake the loop again.
    const auto [shown, shownWaited] = TakenAfter(picture, 5000);
    ASSERT_TRUE(shown);
    EXPECT_LT(shownWaited, 4000u);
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
