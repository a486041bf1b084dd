#include <cstdio>
#include <string>
#include <vector>

#include "Version.h"
#include "core/CommandLine.h"
#include "core/Gateway.h"
#include "platform/Signals.h"

int main(int argc, char** argv)
{
    // Before anything else, so no thread ever takes SIGPIPE, SIGTERM, SIGINT or SIGHUP.
    PrepareProcessSignals();
    const TCommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.Command) {
    case TCommand::Help:
        std::fputs(UsageText, stdout);
        return 0;
    case TCommand::Version:
        std::printf("%s\n", QARN_VERSION_TEXT);
        return 0;
    case TCommand::UsageError:
        std::fprintf(stderr, "qarn: %s\nTry 'qarn --help'.\n", line.Error.c_str());
        return 2;
    case TCommand::Config:
        std::fprintf(stderr, "qarn: config is not available in this build\n");
        return 1;
    case TCommand::RunGateway:
        RunGateway(line, argv[0]);
    }
    return 2;
}
