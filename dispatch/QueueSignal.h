#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Tells idle dispatchers that the queue may have something for them: a counter of changes
// that each waiter compares with the value it saw before it looked at the queue, so a change
// between its look and its wait is never missed.
class TQueueSignal {
public:
    void Notify();
    uint64_t Changes();
    // Returns once Changes() differs from Seen, or after TimeoutMs.
    void WaitPast(uint64_t Seen, int TimeoutMs);
    // Returns once a thread waits in WaitPast (true), or after TimeoutMs (false).
    bool WaitForWaiter(int TimeoutMs);

private:
    std::mutex Lock;
    std::condition_variable Changed;
    std::condition_variable WaiterCame;
    uint64_t Count = 0; // under Lock
    int Waiting = 0;    // threads in WaitPast; under Lock
};
