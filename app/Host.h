#pragma once
#include <string>

#include "app/TrayPicture.h"

// What start-up and the main thread need from whatever shows the gateway: the headless host
// (standard output, signals) or a desktop host (tray icon and window). The core never knows
// which one it runs under. Constructing a host shows nothing; the program entry makes it
// before the restart wait, so nothing may appear until RunMainLoop or ShowFatalError.
class THost {
public:
    virtual ~THost() = default;

    // Runs the main thread's message loop: takes the messages posted to MainMessages in
    // order and hands each to DispatchMainMessage, and calls TickOneSecond every 1000 ms.
    // Returns only when the host cannot run a loop at all; the process normally ends inside
    // it through EndProcess.
    virtual void RunMainLoop() = 0;

    // The tray icon shows Picture. Main thread only.
    virtual void SetTrayState(TTrayPicture Picture) = 0;

    // Start-up failed with Message (8-bit text): tell the user and return once they have
    // seen it; the caller then ends the process with status 1. Main thread only.
    virtual void ShowFatalError(const std::string& Message) = 0;

    // The Exit menu item: ends the process with status 0. Callable from any thread (the
    // signal watcher calls it for SIGTERM and SIGINT).
    virtual void Exit() = 0;
};
