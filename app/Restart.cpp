/*
 * Replaces the running process with a fresh image in two steps. Request checks the executable on
 * the caller's thread and posts a message; the main thread then runs Quit, which waits for sends
 * to end and execs.
 */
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

TStatus TRestarter::Request() const
{
    const TStatus runnable = CheckExecutable(Executable);
    if (runnable)
        PostRestartInPlace();
    return runnable;
}

std::string TRestarter::ResultText(const TStatus& Result)
{
    if (Result)
        return "Server restarting...";
    return "Can not restart server, error code: " + std::to_string(Result.Error().Code());
}

void TRestarter::WaitUntilQuiet() const
{
    SleepMs(Times.PauseMs);
    if (!Sending)
        return;
    const uint32_t start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 4294967290 to 10 is 16
    // ms. Once the limit has passed the restart goes ahead, even if a send is still running.
    while (Sending() && static_cast<int64_t>(GetTickCount() - start) < Times.QuietWaitMs)
        SleepMs(Times.QuietPollMs);
}

TSystemError TRestarter::Quit() const
{
    WaitUntilQuiet();
    // Output still buffered in this image's memory would be lost when the exec replaces it.
    FlushOutput();
    // The new image opens the same ports: they must not still be marked for exclusive use.
    ReleaseSerialPortsBeforeExec();
    const TSystemError error = ExecInPlace(Executable, Args);
    // Still this image, which goes on serving: its ports are its own alone again.
    ReclaimSerialPortsAfterFailedExec();
    return error;
}

void TRestarter::SetSendingProbe(std::function<bool()> Probe) { Sending = std::move(Probe); }

std::string RequestRestart(const TRestarter& Restarter) { return TRestarter::ResultText(Restarter.Request()); }

void RestartInPlace(const TRestarter& Restarter)
{
    ReportEvent(KindError, TRestarter::ResultText(Restarter.Quit()));
}
