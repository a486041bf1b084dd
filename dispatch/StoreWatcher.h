#pragma once
#include <string>

#include "platform/DirectoryWatch.h"
#include "platform/Thread.h"

class TChangeSignal;

// Notifies Signal when another process (the command line's send) writes the SQLite store:
// watches the data directory for the store file and its journals being written. Two wait on
// such signals: the dispatchers (the queue) and the notifier with the receive command's runner
// (the store's commits). It reads the changes only while a thread waits on Signal: a busy one
// looks at the store again before it waits, and every write of its own (a few per commit)
// would otherwise wake this thread. The changes made meanwhile wait in the watch, folded into
// one by the kernel, and wake the first thread that waits.
class TStoreWatcher : public TThread {
public:
    // Watcher names it in the event of a failed watch ("Queue").
    TStoreWatcher(TChangeSignal& Signal, std::string DataPath, std::string Watcher);
    // Starts watching; the system's error when it cannot (the thread is then not resumed).
    TStatus Start();

private:
    void Execute() override;

    TChangeSignal& Signal;
    const std::string DataPath;
    const std::string Watcher;
    TDirectoryWatch Watch; // used by the thread once resumed
};
