#include "platform/Signals.h"

#include <csignal>
#include <pthread.h>
#include <thread>

#include "platform/Thread.h"

namespace {

sigset_t WatchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

TProcessSignal FromNumber(int Number)
{
    if (Number == SIGINT)
        return TProcessSignal::Interrupt;
    if (Number == SIGHUP)
        return TProcessSignal::HangUp;
    return TProcessSignal::Terminate;
}

} // namespace

const char* ProcessSignalName(TProcessSignal Signal)
{
    switch (Signal) {
    case TProcessSignal::Terminate:
        return "SIGTERM";
    case TProcessSignal::Interrupt:
        return "SIGINT";
    case TProcessSignal::HangUp:
        return "SIGHUP";
    }
    return "?";
}

void PrepareProcessSignals()
{
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = WatchedSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TStatus WatchProcessSignals(std::function<void(TProcessSignal)> Handler)
{
    TSystemResult<std::thread> watcher = StartThread([Handler = std::move(Handler)] {
        const sigset_t set = WatchedSignals();
        for (;;) {
            int number = 0;
            if (::sigwait(&set, &number) == 0)
                Handler(FromNumber(number));
        }
    });
    if (!watcher)
        return watcher.Error();
    watcher.Value().detach();
    return {};
}
