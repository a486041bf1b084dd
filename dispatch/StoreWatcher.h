#pragma once
#include <string>

#include "platform/DirectoryWatch.h"
#include "platform/Thread.h"

class TQueueSignal;

// Wakes the dispatchers when another process (the command line's send) writes the store:
// watches the data directory for the store file and its journals being written.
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
