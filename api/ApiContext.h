#pragma once
#include <functional>
#include <string>
#include <vector>

#include "store/RouteBeat.h"

class TLoginThrottle;
class TMessageStore;
class TRouteTable;
class TTokenBook;
class TTrafficCounter;

// Connections open now, for the metrics.
struct TServerLoad {
    int HttpConnections = 0;
    int SnppConnections = 0;
};

// What the API's calls read and tell besides the request. Made by start-up before the HTTP
// listener starts and read-only afterwards; every pointer is set, and each guards itself.
struct TApiContext {
    TMessageStore* Store = nullptr;
    const TRouteTable* Routes = nullptr;
    TTokenBook* Tokens = nullptr;
    TLoginThrottle* LoginThrottle = nullptr; // shared with the other logins
    TTrafficCounter* HttpRequests = nullptr; // every request the HTTP dispatchers get
    std::string InstanceName;
    std::string MetricsToken; // empty: GET /metrics needs none
    bool Webhook = false;     // a webhook URL is set: the metrics count its backlog
    std::function<TServerLoad()> ServerLoad;
    std::function<void()> Queued; // told after messages were queued, to wake the dispatchers
    // Every instance's routes, this instance's first; throws EStoreError.
    std::function<std::vector<TRouteBeat>(int64_t NowMs)> InstanceRoutes;
};
