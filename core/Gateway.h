#pragma once
#include <string>

#include "core/CommandLine.h"

// Runs the gateway as Line asks (--home, --headless, /restart) and never returns: the process
// ends through EndProcess, with status 1 when start-up fails. ProgramName is argv[0].
[[noreturn]] void RunGateway(const TCommandLine& Line, const std::string& ProgramName);
