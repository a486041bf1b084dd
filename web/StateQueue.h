#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The queued messages a route's prefix list covers, as the state page shows them.
struct TRouteQueue {
    int64_t Length = 0;
    std::optional<int64_t> OldestCreatedMs; // none for an empty queue
};

// The queue a prefix list ("7902, 7910") covers; throws std::runtime_error with the reason
// when the store cannot answer.
using TRouteQueueReader = std::function<TRouteQueue(const std::string& PrefixList)>;

// The state page's cells of a route's queue at NowMs: "3" and "2 min 05 s"; an empty queue's
// age is "none".
struct TQueueCells {
    std::string Length;
    std::string OldestAge;
};
TQueueCells QueueCells(const TRouteQueue& Queue, int64_t NowMs);
