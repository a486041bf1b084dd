#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "routing/RouteTable.h"
#include "store/RouteBeat.h"

class TDispatcher;
class TMessageStore;

// What this instance's heartbeat is made of. Made by StartDispatchers, read-only afterwards.
struct TOwnRoutes {
    const TRouteTable& Routes;
    TMessageStore& Store;
    const std::string Instance;
    const int64_t EveryMs;
    std::array<const TDispatcher*, RouteCount> Dispatchers{}; // none for a route that was not connected
};

// This instance's routes at NowMs: each phone's published fields, whether its dispatcher
// rests, and the queue its prefixes cover.
std::vector<TRouteBeat> OwnRouteBeats(const TOwnRoutes& Own, int64_t NowMs);

// This instance's routes as they are now, then the other instances' as their last heartbeats
// left them; EStoreError when the store does not answer.
std::vector<TRouteBeat> EveryInstanceRoutes(const TOwnRoutes& Own, int64_t NowMs);
