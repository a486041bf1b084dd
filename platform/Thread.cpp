#include "platform/Thread.h"

#include <sys/resource.h>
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

TThread::~TThread()
{
    if (Handle.joinable()) {
        Terminate();
        Handle.join();
    }
}

void TThread::Resume()
{
    if (Started)
        return;
    Started = true;
    // A self-freeing thread may delete this object as soon as it runs: decide first.
    const bool detach = FreeOnTerminate;
    std::thread thread(&TThread::Run, this);
    if (detach)
        thread.detach();
    else
        Handle = std::move(thread);
}

void TThread::WaitFor()
{
    if (Handle.joinable())
        Handle.join();
}

void TThread::Run(TThread* Self)
{
    const int nice = NiceOf(Self->Priority);
    if (nice != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
    Self->Execute();
    Self->FinishedFlag.store(true);
    if (Self->FreeOnTerminate)
        delete Self;
}
