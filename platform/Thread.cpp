#include "platform/Thread.h"

#include <sys/resource.h>
#include <system_error>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int NiceOf(TThreadPriority Priority)
{
    switch (Priority) {
    case TThreadPriority::Normal:
        return 0;
    case TThreadPriority::LowestAboveIdle:
        return 5;
    case TThreadPriority::Lowest:
        return 10;
    }
    return 0;
}

} // namespace

TSystemResult<std::thread> StartThread(std::function<void()> Body)
{
    try {
        return std::thread(std::move(Body));
    } catch (const std::system_error& Error) {
        return TSystemError(Error.code().value());
    }
}

TThread::~TThread()
{
    // A detached thread leaves Handle empty, so an object deleting itself in Run does not try to
    // join its own thread.
    if (Handle.joinable()) {
        Terminate();
        Handle.join();
    }
}

TStatus TThread::Resume()
{
    if (Started)
        return {};
    Started = true;
    // A self-freeing thread may delete this object as soon as it runs: decide first.
    const bool detach = FreeOnTerminate;
    TSystemResult<std::thread> thread = StartThread([this] { Run(this); });
    if (!thread)
        return thread.Error();
    if (detach)
        thread.Value().detach();
    else
        Handle = std::move(thread).Value();
    return {};
}

void TThread::WaitFor()
{
    if (Handle.joinable())
        Handle.join();
}

void TThread::Run(TThread* Self)
{
    const int nice = NiceOf(Self->Priority);
    // On Linux a nice value belongs to one thread, so the new thread sets it for its own id.
    if (nice != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    Self->Execute();
    Self->FinishedFlag.store(true);
    if (Self->FreeOnTerminate)
        delete Self;
}
