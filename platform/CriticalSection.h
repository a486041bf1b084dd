#pragma once
#include <chrono>
#include <mutex>

// A re-entrant lock: the thread that holds it may enter it again.
class TCriticalSection {
public:
    void Enter() { Mutex.lock(); }
    void Leave() { Mutex.unlock(); }
    bool TryEnter() { return Mutex.try_lock(); }
    // Waits at most Milliseconds for the lock; true when it is held. Measured on the system
    // clock: that wait is a plain timed lock, which the thread sanitizer understands.
    bool TryEnterFor(int Milliseconds)
    {
        return Mutex.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(Milliseconds));
    }

    // std::lock_guard and std::unique_lock work on it directly.
    void lock() { Enter(); }
    void unlock() { Leave(); }
    bool try_lock() { return TryEnter(); }

private:
    std::recursive_timed_mutex Mutex;
};

using TLockGuard = std::lock_guard<TCriticalSection>;
