#include "store/ChangeSignal.h"

#include <chrono>

void TChangeSignal::Notify()
{
    {
        std::lock_guard hold(Lock);
        ++Count;
    }
    Changed.notify_all();
}

uint64_t TChangeSignal::Changes()
{
    std::lock_guard hold(Lock);
    return Count;
}

template <typename TWait>
void TChangeSignal::WaitCounted(TWait Wait)
{
    std::unique_lock hold(Lock);
    if (Waiting++ == 0)
        WaiterCame.notify_all();
    Wait(hold);
    --Waiting;
}

void TChangeSignal::WaitPast(uint64_t Seen, int64_t TimeoutMs)
{
    WaitCounted([&](std::unique_lock<std::mutex>& Hold) {
        Changed.wait_for(Hold, std::chrono::milliseconds(TimeoutMs), [&] { return Count != Seen; });
    });
}

void TChangeSignal::WaitPast(uint64_t Seen)
{
    WaitCounted([&](std::unique_lock<std::mutex>& Hold) { Changed.wait(Hold, [&] { return Count != Seen; }); });
}

bool TChangeSignal::WaitForWaiter(int TimeoutMs)
{
    std::unique_lock hold(Lock);
    return WaiterCame.wait_for(hold, std::chrono::milliseconds(TimeoutMs), [&] { return Waiting > 0; });
}
