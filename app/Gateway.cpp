#include "app/Gateway.h"

#include <system_error>

#include "app/GatewayState.h"
#include "app/EndProcess.h"
#include "app/HeadlessHost.h"
#include "app/MainMessages.h"
#include "app/ProgramDir.h"
#include "app/Restart.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Signals.h"
#include "ui/Terminal.h"

namespace {

void HandleSignal(THost& Host, TProcessSignal Signal)
{
    switch (Signal) {
    case TProcessSignal::Terminate:
    case TProcessSignal::Interrupt:
        Host.Exit();
        return;
    case TProcessSignal::HangUp:
        // The restart the setup page asks for, so settings written with "qarn config set"
        // take effect. Should the image not run, RestartInPlace reports it and goes on.
        PostMainMessage(MsgRestartInPlace, 0);
        return;
    }
}

} // namespace

void RunGateway(const TCommandLine& Line, const std::string& ProgramName, const THostFactory& MakeHost)
{
    TGatewayState& app = App();
    const std::string executable = ExecutablePath().ValueOr("");
    app.Restarter = new TRestarter(executable, RestartArguments(ProgramName, Line));
    app.Terminal = new TTerminal;
    THost* host = MakeHost ? MakeHost(*app.Terminal) : new THeadlessHost(*app.Terminal);
    if (const TStatus watching = WatchProcessSignals([host](TProcessSignal Signal) { HandleSignal(*host, Signal); }); !watching)
        throw std::system_error(watching.Error().Code(), std::generic_category());

    if (Line.Restarted)
        SleepMs(RestartWaitMs);
    if (!RunStartup(*host, ProgramDirOf(Line.Home, executable, CurrentDirectory().ValueOr(""))))
        EndProcess(1);
    host->RunMainLoop();
    EndProcess(0);
}
