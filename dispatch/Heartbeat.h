#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dispatch/StoreTrouble.h"
#include "platform/Thread.h"
#include "store/RouteBeat.h"

class TMessageStore;

// This instance's routes as Gather gives them at a moment.
using TRouteBeatGather = std::function<std::vector<TRouteBeat>(int64_t NowMs)>;

// Writes this instance's heartbeat to the store every EveryMs, so every instance sharing the
// store shows its routes and sees when it stops.
class THeartbeat : public TThread {
public:
    THeartbeat(TMessageStore& Store, int64_t EveryMs, TRouteBeatGather Gather, const std::string& Instance);

private:
    void Execute() override;

    TMessageStore& Store;
    const int64_t EveryMs;
    const TRouteBeatGather Gather;
    TStoreTrouble Trouble; // the thread's
};
