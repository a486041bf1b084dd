#include "app/Gateway.h"

#include <system_error>

#include "app/GatewayState.h"
#include "app/EndProcess.h"
#include "app/EventSinks.h"
#include "app/HeadlessHost.h"
#include "app/MainMessages.h"
#include "app/ProgramDir.h"
#include "app/Restart.h"
#include "app/ServiceNotifier.h"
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
        PostRestartInPlace();
        return;
    }
}

} // namespace

void RunGateway(const TCommandLine& Line, const std::string& ProgramName, const THostFactory& MakeHost)
{
    // The gateway's one state; never destroyed: connection and check threads still use it
    // while the process ends.
    auto& state = *new TGatewayState;
    const std::string executable = ExecutablePath().ValueOr("");
    state.Restarter = new TRestarter(executable, RestartArguments(ProgramName, Line));
    state.Terminal = new TTerminal;
    state.Service = new TServiceNotifier;
    // Before any other thread runs, so every event from here on has somewhere to go.
    InstallEventSinks(GatewayEventSinks(state));
    THost* host = MakeHost ? MakeHost(state) : new THeadlessHost(state);
    const TStatus watching = WatchProcessSignals([host](TProcessSignal Signal) { HandleSignal(*host, Signal); });
    if (!watching)
        throw std::system_error(watching.Error().Code(), std::generic_category());

    if (Line.Restarted)
        SleepMs(RestartWaitMs);
    if (!RunStartup(*host, state, ProgramDirOf(Line.Home, executable, CurrentDirectory().ValueOr(""))))
        EndProcess(1);
    state.Service->Ready();
    host->RunMainLoop();
    EndProcess(0);
}
