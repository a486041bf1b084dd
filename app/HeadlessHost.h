#pragma once
#include <atomic>
#include <string>

#include "app/ConsoleEcho.h"
#include "app/Host.h"

struct TGatewayState;

// The host without tray or window: every terminal-view line is echoed to standard output
// in UTF-8 (with journal priorities when that is the journal), a start-up failure goes to
// standard error, and its own loop over the main
// thread's queue also runs the one-second tick.
class THeadlessHost : public THost {
public:
    // Echoes every line added to State's terminal from now on. While the host lives, tray
    // pictures do not wake the main loop: it takes them at its next wake-up.
    explicit THeadlessHost(TGatewayState& State, int TimerIntervalMs = 1000);
    ~THeadlessHost() override;

    void RunMainLoop() override;
    void SetTrayState(TTrayPicture Picture) override;
    // "Program failed", a line break, Message in UTF-8 and a line break, on standard error;
    // each line as an error when standard error is the journal.
    void ShowFatalError(const std::string& Message) override;
    void Exit() override;

    // The last tray picture set; headless keeps it for whoever asks.
    TTrayPicture TrayState() const { return LastTrayState.load(); }

    // Runs the loop for about DurationMs (RunMainLoop runs it for ever).
    void RunMainLoopFor(int DurationMs);

private:
    // The loop; with a limit it returns after about LimitMs.
    void Run(int64_t LimitMs);

    TGatewayState& State;
    int TimerIntervalMs;
    TConsoleEcho Echo;
    std::atomic<TTrayPicture> LastTrayState{TTrayPicture::Main};
};
