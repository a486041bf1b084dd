#pragma once
#include <string>
#include <vector>

#include "platform/Thread.h"

class TChangeSignal;

// A channel of the PostgreSQL store and the signal its NOTIFYs wake.
struct TListenedChannel {
    std::string Channel;
    TChangeSignal* Signal = nullptr;
};

// Notifies a channel's signal when any instance sharing the PostgreSQL store NOTIFYs it: the
// queue channel wakes the dispatchers when a message is queued, the commit channel the
// notifier and the receive command's runner. A connection of its own, events named "Queue:";
// a lost one notifies every signal (what waits on them then finds the store away and says so)
// and is opened again with the connection's back-off, every signal notified once it is back,
// for what came while it was away.
class TStoreListener : public TThread {
public:
    TStoreListener(std::string StoreUrl, std::vector<TListenedChannel> Channels);

private:
    void Execute() override;
    void NotifyAll();

    const std::string StoreUrl; // both read by the thread only
    const std::vector<TListenedChannel> Channels;
};
