#pragma once
#include "snpp/SnppQuery.h"
#include "snpp/SnppRoute.h"

struct TGatewayState;

// Answers the paging connections' questions (the listener's OnRequest): greets every client,
// checks logins against the administrator's credentials, accepts numbers that a route
// serves, and sends through that route. Runs on the connection threads, several at once.
class TSnppBridge {
public:
    TSnppBridge(TGatewayState& App, TSnppRouteFinder FindRoute);

    // Counts the request, then sets Query.Result; never raises.
    void Answer(TSnppQuery& Query);

private:
    int32_t Login(const TSnppQuery& Query);
    int32_t CheckPager(const TSnppQuery& Query);
    int32_t Send(const TSnppQuery& Query);
    std::optional<TSnppRoute> RouteFor(const std::string& Number) const;

    TGatewayState& App;
    TSnppRouteFinder FindRoute;
};
