#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Tells waiting threads that what they watch may have changed: the queue for idle
// dispatchers, the store's commits for the notifier and the receive command's runner. A
// counter of changes that each waiter compares with the value it saw before it looked, so a
// change between its look and its wait is never missed.
class TChangeSignal {
public:
    void Notify();
    uint64_t Changes();
    // Returns once Changes() differs from Seen, or after TimeoutMs.
    void WaitPast(uint64_t Seen, int64_t TimeoutMs);
    // Returns once Changes() differs from Seen.
    void WaitPast(uint64_t Seen);
    // Returns once a thread waits in WaitPast (true), or after TimeoutMs (false).
    bool WaitForWaiter(int TimeoutMs);

private:
    // WaitPast's wait under Lock, with Wait taking the lock and the predicate.
    template <typename TWait>
    void WaitCounted(TWait Wait);

    std::mutex Lock;
    std::condition_variable Changed;
    std::condition_variable WaiterCame;
    uint64_t Count = 0; // under Lock
    int Waiting = 0;    // threads in WaitPast; under Lock
};
