/*
 * Turns the command line into one action whose outcome becomes the exit status. The words are
 * parsed once, and the chosen branch reads what it needs from that result. Help, version and usage
 * errors are answered without working out a home directory, while the tool commands resolve it
 * first and write to the standard streams.
 */
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Version.h"
#include "app/CommandLine.h"
#include "app/ConfigTool.h"
#include "app/Gateway.h"
#include "app/ProgramDir.h"
#include "app/QueueTool.h"
#include "app/TokenTool.h"
#include "platform/FileSystem.h"
#include "platform/Signals.h"
#if QARN_WITH_QT
#include "desktop/DesktopHost.h"
#include "desktop/DisplayProbe.h"
#endif

namespace {

std::string HomeOf(const TCommandLine& Line)
{
    // A failed path lookup becomes an empty string here, so it does not stop the command by
    // itself.
    return ProgramDirOf(Line.Home, ExecutablePath().ValueOr(""), CurrentDirectory().ValueOr(""));
}

int RunQueueCommand(TQueueAction Action, const TCommandLine& Line)
{
    const int status = RunQueueTool(Action, HomeOf(Line), Line.QueueWords, std::cout, std::cerr);
    std::cout.flush();
    return status;
}

} // namespace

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
    case TCommand::Config: {
        const int status = RunConfigTool(HomeOf(line), line.ConfigWords, std::cout, std::cerr);
        std::cout.flush();
        return status;
    }
    case TCommand::Send:
        return RunQueueCommand(TQueueAction::Send, line);
    case TCommand::Messages:
        return RunQueueCommand(TQueueAction::Messages, line);
    case TCommand::Message:
        return RunQueueCommand(TQueueAction::Message, line);
    case TCommand::Token: {
        // RunTokenTool needs a directory ending with "/", hence the added slash; its words arrive
        // in QueueWords, the field the queue commands use too.
        const int status = RunTokenTool(WithTrailingSlash(HomeOf(line)), line.QueueWords, std::cout, std::cerr);
        std::cout.flush();
        return status;
    }
    case TCommand::RunGateway:
#if QARN_WITH_QT
        // Headless is tested first, so a headless run does not probe the display at all.
        if (!line.Headless && DesktopDisplayReachable())
            RunGateway(line, argv[0], [](TGatewayState& State) { return new TDesktopHost(State); });
#endif
        RunGateway(line, argv[0]);
    }
    return 2;
}
