#pragma once
#include <string>

#include "platform/DirectoryWatch.h"
#include "platform/Thread.h"

class TQueueSignal;

// Wakes the dispatchers when another process (the command line's send) writes the store:
// watches the data directory for the store file and its journals being written. It reads
// the changes only while a dispatcher waits: a busy one looks at the queue again before it
// waits, and every write of its own (a few per commit) would otherwise wake this thread. The
// changes made meanwhile wait in the watch, folded into one by the kernel, and wake the first
// dispatcher that waits.
class TStoreWatcher : public TThread {
public:
    TStoreWatcher(TQueueSignal& Signal, std::string DataPath);
    // Starts watching; the system's error when it cannot (the thread is then not resumed).
    TStatus Start();

private:
    void Execute() override;

    TQueueSignal& Signal;
    const std::string DataPath;
    TDirectoryWatch Watch; // used by the thread once resumed
};
