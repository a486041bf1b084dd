#pragma once
#include <string>

#include "snpp/SnppQuery.h"
#include "snpp/SnppRoute.h"

class TLoginThrottle;
class TTrafficCounter;

// What the bridge counts: every request, and the outcome of every send through a route.
struct TSnppCounters {
    TTrafficCounter& Requests;
    TTrafficCounter& Sent;
    TTrafficCounter& NotSent;
};

// The administrator's login: the user, and the password as stored (its hash, or the text
// itself in an older file).
struct TSnppAdmin {
    std::string User;
    std::string Password;
    TLoginThrottle* Throttle = nullptr; // slows guessing per address; lives as long as the bridge
};

// Answers the paging connections' questions (the listener's OnRequest): greets every client,
// checks logins against the administrator's (through the throttle; a refusal is reported as
// an error), accepts numbers that a route serves, and sends
// through that route. Runs on the connection threads, several at once.
class TSnppBridge {
public:
    TSnppBridge(TSnppCounters Counters, TSnppAdmin Admin, TSnppRouteFinder FindRoute);

    // Counts the request, then sets Query.Result; never raises.
    void Answer(TSnppQuery& Query);

private:
    TSnppAnswer Login(const TSnppQuery& Query) const;
    TSnppAnswer CheckPager(const TSnppQuery& Query) const;
    TSnppAnswer Send(const TSnppQuery& Query);
    std::optional<TSnppRoute> RouteFor(const std::string& Number) const;

    const TSnppCounters Counters;
    const TSnppAdmin Admin;
    const TSnppRouteFinder FindRoute;
};
