/*
 * Runs the gateway without a window. The constructor sends the terminal's lines to Echo, and Run
 * takes turns between dispatching main-thread messages and the one-second tick, both on the
 * calling thread.
 */
#include "app/HeadlessHost.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <unistd.h>

#include "app/EndProcess.h"
#include "app/GatewayState.h"
#include "app/MainLoop.h"
#include "app/MainMessages.h"
#include "platform/Clock.h"
#include "platform/ServiceManager.h"
#include "text/Cp1251.h"
#include "ui/Terminal.h"

namespace {

// Milliseconds from Now until Due on the wrapping tick count; negative once Due has passed.
int32_t MsUntil(uint32_t Due, uint32_t Now) { return static_cast<int32_t>(Due - Now); }

} // namespace

THeadlessHost::THeadlessHost(TGatewayState& State, int TimerIntervalMs)
    : State(State), TimerIntervalMs(TimerIntervalMs), Echo(stdout, IsJournalStream(STDOUT_FILENO))
{
    State.Terminal->SetLineObserver(
        [this](std::string_view Line, TEventSeverity Severity) { Echo.WriteLine(Line, Severity); });
    MainMessages().SetPicturesWake(false);
}

THeadlessHost::~THeadlessHost() { MainMessages().SetPicturesWake(true); }

// Run measures elapsed time in 32 bits, at most 4294967295, so this limit is never reached.
void THeadlessHost::RunMainLoop() { Run(std::numeric_limits<int64_t>::max()); }

void THeadlessHost::RunMainLoopFor(int DurationMs) { Run(DurationMs); }

void THeadlessHost::Run(int64_t LimitMs)
{
    const uint32_t start = GetTickCount();
    uint32_t nextTick = start + static_cast<uint32_t>(TimerIntervalMs);
    while (static_cast<int64_t>(GetTickCount() - start) < LimitMs) {
        // Stays right when the tick count wraps: Due 5 and Now 4294967291 give 10.
        const int32_t wait = MsUntil(nextTick, GetTickCount());
        if (wait > 0) {
            if (const auto message = MainMessages().Take(wait))
                DispatchMainMessage(*this, State, *message);
            // The wait is worked out again after each message, so a steady flow of messages can
            // not hold off a due tick.
            continue;
        }
        TickOneSecond(State);
        // Counted from the due time, not from now, so small delays do not add up: a tick due at
        // 1000 but run at 1010 is followed by one at 2000.
        nextTick += static_cast<uint32_t>(TimerIntervalMs);
        // After a long stall (a restart wait, a stopped process) tick once, not in a burst.
        if (MsUntil(nextTick, GetTickCount()) < 0)
            nextTick = GetTickCount() + static_cast<uint32_t>(TimerIntervalMs);
    }
}

void THeadlessHost::SetTrayState(TTrayPicture Picture) { LastTrayState.store(Picture); }

void THeadlessHost::ShowFatalError(const std::string& Message)
{
    // The journal reads a priority per line, so both lines of the text need the prefix.
    const std::string prefix = IsJournalStream(STDERR_FILENO) ? JournalPrefix(TEventSeverity::Error) : "";
    const std::string text = prefix + "Program failed\n" + prefix + Cp1251ToUtf8(Message) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void THeadlessHost::Exit() { EndProcess(0); }
