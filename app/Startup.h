#pragma once
#include <string>

class THost;
struct TGatewayState;

// RunStartup: the whole start-up, on the main thread, before the message loop runs. The steps
// from the program directory on run inside one error trap; on an error with message M the
// tray shows "srverror", "Program failed: " + M is reported as kind 100, the host shows M,
// the later steps do not run and the result is false (the caller ends the process with
// status 1). ProgramDir is the program directory ending with "/"; what start-up makes goes
// into State.
bool RunStartup(THost& Host, TGatewayState& State, const std::string& ProgramDir);
