#pragma once
#include <functional>
#include <string>

#include "app/CommandLine.h"

class THost;
struct TGatewayState;

// Makes the host that shows the gateway, around State's terminal view (on the main thread).
using THostFactory = std::function<THost*(TGatewayState& State)>;

// Runs the gateway as Line asks (--home, --headless, /restart) and never returns: the process
// ends through EndProcess, with status 1 when start-up fails. ProgramName is argv[0]. Without
// MakeHost it runs headless.
[[noreturn]] void RunGateway(const TCommandLine& Line, const std::string& ProgramName,
                             const THostFactory& MakeHost = {});
