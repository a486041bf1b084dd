#pragma once
#include <condition_variable>
#include <mutex>

// An auto-reset event: SetEvent wakes one waiter (or the next one to wait) and the event
// clears itself as that waiter returns.
class TEvent {
public:
    void SetEvent();
    void ResetEvent();
    // True when the event was signalled within TimeoutMs (negative: wait without a limit).
    bool WaitFor(int TimeoutMs);

private:
    std::mutex Mutex;
    std::condition_variable Cond;
    bool Signalled = false;
};
