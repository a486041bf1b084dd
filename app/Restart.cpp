#include "app/Restart.h"

#include "app/EndProcess.h"
#include "app/MainMessages.h"
#include "events/ReportEvent.h"
#include "platform/Clock.h"
#include "platform/Process.h"
#include "platform/SerialPort.h"

TRestarter::TRestarter(std::string Executable, std::vector<std::string> Args, TRestartTimes Times)
    : Executable(std::move(Executable)), Args(std::move(Args)), Times(Times)
{
}

int TRestarter::Request() const
{
    const int error = CheckExecutable(Executable);
    if (error == 0)
        PostRestartInPlace();
    return error;
}

std::string TRestarter::ResultText(int Error)
{
    return Error == 0 ? "Server restarting..." : "Can not restart server, error code: " + std::to_string(Error);
}

void TRestarter::WaitUntilQuiet() const
{
    SleepMs(Times.PauseMs);
    if (!Sending)
        return;
    const uint32_t start = GetTickCount();
    while (Sending() && static_cast<int64_t>(GetTickCount() - start) < Times.QuietWaitMs)
        SleepMs(Times.QuietPollMs);
}

int TRestarter::Quit() const
{
    WaitUntilQuiet();
    FlushOutput();
    // The new image opens the same ports: they must not still be marked for exclusive use.
    ReleaseSerialPortsBeforeExec();
    const int error = ExecInPlace(Executable, Args);
    // Still this image, which goes on serving: its ports are its own alone again.
    ReclaimSerialPortsAfterFailedExec();
    return error;
}

void TRestarter::SetSendingProbe(std::function<bool()> Probe) { Sending = std::move(Probe); }

std::string RequestRestart(const TRestarter& Restarter) { return TRestarter::ResultText(Restarter.Request()); }

void RestartInPlace(const TRestarter& Restarter)
{
    const int error = Restarter.Quit();
    ReportEvent(KindError, TRestarter::ResultText(error));
}
