#include "dispatch/QueueSignal.h"

#include <chrono>

void TQueueSignal::Notify()
{
    {
        std::lock_guard hold(Lock);
        ++Count;
    }
    Changed.notify_all();
}

uint64_t TQueueSignal::Changes()
{
    std::lock_guard hold(Lock);
    return Count;
}

void TQueueSignal::WaitPast(uint64_t Seen, int TimeoutMs)
{
    std::unique_lock hold(Lock);
    Changed.wait_for(hold, std::chrono::milliseconds(TimeoutMs), [&] { return Count != Seen; });
}
