#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/SystemResult.h"

// The restart that applies saved settings: the setup page (on an HTTP connection thread)
// calls RequestRestart, which only checks that the executable can be run and posts the
// restart message so its own page still goes out; the main thread then runs RestartInPlace,
// which replaces the process image in place (same process id) with the same executable, the
// same --home and --headless options and "/restart", so the new image waits 5 s before it
// binds its ports.
// A gateway started with "/restart" waits this long before anything else, so the image it
// replaced has let go of its ports and serial lines.
inline constexpr int RestartWaitMs = 5000;

struct TRestartTimes {
    int PauseMs = 500;        // before anything else, so the page reaches its browser
    int QuietWaitMs = 60000;  // longest wait for the routes to finish what they are sending
    int QuietPollMs = 50;     // how often the routes are asked meanwhile
};

class TRestarter {
public:
    // Args are the new image's words, Args[0] the program name (see RestartArguments).
    TRestarter(std::string Executable, std::vector<std::string> Args, TRestartTimes Times = {});

    // RequestRestart's work: checks that the executable can be run and posts the restart
    // message to the main thread. A failed check posts nothing.
    TStatus Request() const;

    // The text a request's result shows: "Server restarting..." when it worked, otherwise
    // "Can not restart server, error code: " + the errno in decimal ("... error code: 13").
    static std::string ResultText(const TStatus& Result);

    // Sleeps PauseMs, then waits while the routes report sending, at most QuietWaitMs.
    void WaitUntilQuiet() const;

    // RestartInPlace's work: WaitUntilQuiet, output flushed, the image replaced. Returns only
    // when the exec failed, with its error; the process then keeps running.
    TSystemError Quit() const;

    // How the routes tell whether any of them is handing a message to a phone. Until the
    // routes set it nothing can be sending. Set on the main thread during start-up.
    void SetSendingProbe(std::function<bool()> Probe);

private:
    std::string Executable;
    std::vector<std::string> Args;
    TRestartTimes Times;
    std::function<bool()> Sending;
};

// The setup page's restart through Restarter: the text its page shows.
std::string RequestRestart(const TRestarter& Restarter);

// Handler of the restart message on the main thread. When the new image cannot be run it
// reports the error as kind 100 and the server keeps running.
void RestartInPlace(const TRestarter& Restarter);
