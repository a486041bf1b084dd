#pragma once
#include "snpp/SnppQuery.h"
#include "snpp/SnppRoute.h"

struct TApp;

// Answers the paging connections' questions (the listener's OnRequest): greets every client,
// checks logins against the administrator's credentials, accepts numbers that a route
// serves, and sends through that route. Runs on the connection threads, several at once.
class TSnppBridge {
public:
    TSnppBridge(TApp& App, TSnppRouteFinder FindRoute);

    // Counts the request, then sets Prm.Result; never raises.
    void SnppRequest(TSnppPrm& Prm);

private:
    int32_t Login(const TSnppPrm& Prm);
    int32_t CheckPager(const TSnppPrm& Prm);
    int32_t Send(const TSnppPrm& Prm);
    std::optional<TSnppRoute> RouteFor(const std::string& Number) const;

    TApp& App;
    TSnppRouteFinder FindRoute;
};
