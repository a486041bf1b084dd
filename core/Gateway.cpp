#include "core/Gateway.h"

#include "core/App.h"
#include "core/EndProcess.h"
#include "core/HeadlessHost.h"
#include "core/MainMessages.h"
#include "core/ProgramDir.h"
#include "core/ReportEvent.h"
#include "core/Restart.h"
#include "core/Startup.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Signals.h"
#include "ui/Terminal.h"

namespace {

// SIGHUP asks for the restart the setup page asks for, so settings written with
// "qarn config set" take effect; there is no page to show its text, so it is reported.
void RestartOnHangUp()
{
    const int error = App().Restarter->Request();
    ReportEvent(error == 0 ? KindInfo : KindError, TRestarter::ResultText(error));
}

void HandleSignal(THost& Host, TProcessSignal Signal)
{
    switch (Signal) {
    case TProcessSignal::Terminate:
    case TProcessSignal::Interrupt:
        Host.Exit();
        return;
    case TProcessSignal::HangUp:
        RestartOnHangUp();
        return;
    }
}

} // namespace

void RunGateway(const TCommandLine& Line, const std::string& ProgramName)
{
    TApp& app = App();
    const std::string executable = ExecutablePath();
    app.Restarter = new TRestarter(executable, RestartArguments(ProgramName, Line));
    app.Terminal = new TTerminal;
    THost* host = new THeadlessHost(*app.Terminal);
    WatchProcessSignals([host](TProcessSignal Signal) { HandleSignal(*host, Signal); });

    if (Line.Restarted)
        SleepMs(RestartWaitMs);
    if (!FormCreate(*host, ProgramDirOf(Line.Home, executable, CurrentDirectory())))
        EndProcess(1);
    host->RunMainLoop();
    EndProcess(0);
}
