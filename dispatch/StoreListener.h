#pragma once
#include <string>

#include "platform/Thread.h"

class TChangeSignal;

// Notifies Signal when any instance sharing the PostgreSQL store NOTIFYs Channel: the queue
// channel wakes the dispatchers when a message is queued, the commit channel the notifier and
// the receive command's runner. A connection of its own; a lost one is opened again with the
// connection's back-off, and Signal notified once it is back, for what came while it was away.
class TStoreListener : public TThread {
public:
    // Listener names it in the events of a lost and a regained connection ("Queue").
    TStoreListener(TChangeSignal& Signal, std::string StoreUrl, std::string Channel, std::string Listener);

private:
    void Execute() override;

    TChangeSignal& Signal;
    const std::string StoreUrl; // the three read by the thread only
    const std::string Channel;
    const std::string Listener;
};
