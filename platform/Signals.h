#pragma once
#include <functional>

#include "platform/SystemResult.h"

// The signals the gateway acts on; each has its name in ProcessSignalName.
enum class TProcessSignal {
    Terminate, // SIGTERM
    Interrupt, // SIGINT
    HangUp,    // SIGHUP
};

const char* ProcessSignalName(TProcessSignal Signal);

// Ignores SIGPIPE, so a client that resets a connection never ends the process, and blocks
// SIGTERM, SIGINT and SIGHUP in the calling thread. Call it first thing in the program entry:
// threads started afterwards inherit the mask, so only the watcher below receives them.
void PrepareProcessSignals();

// Starts a thread that waits for SIGTERM, SIGINT and SIGHUP and calls Handler on that thread
// for each one received. The thread lives until the process ends.
TStatus WatchProcessSignals(std::function<void(TProcessSignal)> Handler);
