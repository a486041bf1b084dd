#pragma once
#include <cstdint>
#include <vector>

#include "web/MessageListing.h"
#include "web/StateInstances.h"
#include "web/StateQueue.h"

class TMessageStore;
struct TOwnRoutes;

// The messages page's state that lists the status reports no message matched, newest first,
// one page only: each a received row (its recipient, "status report for reference N: " and
// the status in words, route, received, discharged, the centre's time).
inline constexpr const char* UnmatchedState = "unmatched";

// What the messages page asks of Store: a state it does not know finds nothing. Throws
// EStoreError when the store cannot answer.
std::vector<TListedMessage> ListStored(TMessageStore& Store, const TMessageQuery& Query);

// What the state page asks of Store for a route's prefix list; throws EStoreError as above.
TRouteQueue StoredRouteQueue(TMessageStore& Store, const std::string& PrefixList);

// Every instance sharing the store with its routes, this one first (see EveryInstanceRoutes).
std::vector<TInstanceRoutes> StoredInstances(const TOwnRoutes& Own, int64_t NowMs);
