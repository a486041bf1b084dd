#include "platform/Event.h"

#include <chrono>

void TEvent::SetEvent()
{
    // Notified under the lock: a waiter that returns may destroy the event at once.
    std::lock_guard<std::mutex> guard(Mutex);
    Signalled = true;
    Cond.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard<std::mutex> guard(Mutex);
    Signalled = false;
}

bool TEvent::WaitFor(int TimeoutMs)
{
    std::unique_lock<std::mutex> lock(Mutex);
    auto ready = [this] { return Signalled; };
    if (TimeoutMs < 0)
        Cond.wait(lock, ready);
    else if (!Cond.wait_for(lock, std::chrono::milliseconds(TimeoutMs), ready))
        return false;
    Signalled = false;
    return true;
}
