#pragma once
#include <string>

#include "platform/Thread.h"

class TQueueSignal;

// Wakes the dispatchers when any instance sharing the PostgreSQL store queues a message: a
// connection of its own listening on the store's queue channel. A lost connection is opened
// again with the connection's back-off; the dispatchers are woken once it is back, for what
// came while it was away.
class TQueueListener : public TThread {
public:
    TQueueListener(TQueueSignal& Signal, std::string StoreUrl);

private:
    void Execute() override;

    TQueueSignal& Signal;
    const std::string StoreUrl; // read by the thread only
};
