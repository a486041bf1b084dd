#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "platform/SystemResult.h"

// Scheduling classes the gateway asks for; each maps to a per-thread nice value.
enum class TThreadPriority {
    Normal,          // nice 0
    LowestAboveIdle, // nice +5: SNPP connections
    Lowest,          // nice +10: HTTP connections
};

// Runs Body on a new thread; the system may refuse one (EAGAIN when out of threads).
TSystemResult<std::thread> StartThread(std::function<void()> Body);

// A thread object that is created suspended and runs Execute once Resume is called.
// With FreeOnTerminate the object deletes itself when Execute returns; otherwise the
// owner may WaitFor it and then delete it.
class TThread {
public:
    TThread() = default;
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts the thread; has no effect after the first call.
    TStatus Resume();
    // Asks Execute to end; Execute polls Terminated().
    void Terminate() { TerminateFlag.store(true); }
    bool Terminated() const { return TerminateFlag.load(); }
    // Blocks until Execute has returned (not for FreeOnTerminate threads).
    void WaitFor();
    bool Finished() const { return FinishedFlag.load(); }

    void SetFreeOnTerminate(bool Value) { FreeOnTerminate = Value; }
    void SetPriority(TThreadPriority Value) { Priority = Value; }

protected:
    virtual void Execute() = 0;

private:
    static void Run(TThread* Self);

    std::thread Handle;
    std::atomic<bool> TerminateFlag{false};
    std::atomic<bool> FinishedFlag{false};
    bool Started = false;
    bool FreeOnTerminate = false;
    TThreadPriority Priority = TThreadPriority::Normal;
};
