/*
 * Implements the change counter with a mutex and two condition variables, one for waiters and one
 * for whoever waits for a waiter.
 */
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
    if (Waiting++ == 0)
        WaiterCame.notify_all();
    // The predicate also covers a change made before the wait began: Seen 4 with Count 5 returns
    // at once.
    Changed.wait_for(hold, std::chrono::milliseconds(TimeoutMs), [&] { return Count != Seen; });
    --Waiting;
}

bool TQueueSignal::WaitForWaiter(int TimeoutMs)
{
    std::unique_lock hold(Lock);
    return WaiterCame.wait_for(hold, std::chrono::milliseconds(TimeoutMs), [&] { return Waiting > 0; });
}
