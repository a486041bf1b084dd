#include "snpp/SnppBridge.h"

#include "events/TrafficCounter.h"
#include "snpp/SnppLogin.h"
#include "snpp/SnppPagerId.h"

namespace {

// Results the connection turns into replies.
constexpr int32_t Accepted = 0;
constexpr int32_t Refused = 1;  // login or pager ID refused
constexpr int32_t NotSent = 2;  // "554 Message Failed (Network error), try again"

} // namespace

TSnppBridge::TSnppBridge(TSnppCounters Counters, TSnppAdmin Admin, TSnppRouteFinder FindRoute)
    : Counters(Counters), Admin(std::move(Admin)), FindRoute(std::move(FindRoute))
{
}

void TSnppBridge::Answer(TSnppQuery& Query)
{
    Counters.Requests.Increment();
    switch (Query.Operation) {
    case TSnppOperation::Connect:
    case TSnppOperation::Activate:
    case TSnppOperation::Deactivate:
        Query.Result = Accepted;
        return;
    case TSnppOperation::Login:
        Query.Result = Login(Query);
        return;
    case TSnppOperation::CheckPager:
        Query.Result = CheckPager(Query);
        return;
    case TSnppOperation::Send:
        Query.Result = Send(Query);
        return;
    }
}

int32_t TSnppBridge::Login(const TSnppQuery& Query) const
{
    return SnppLoginMatches(Query.LoginText, Admin.User, Admin.Password) ? Accepted : Refused;
}

int32_t TSnppBridge::CheckPager(const TSnppQuery& Query) const
{
    // Only "+" and decimal digits reach a route: "0x1F" would match a prefix "0" and the
    // number encoder would turn its letters into wrong digits.
    if (!IsValidPagerId(Query.PagerId))
        return Refused;
    return RouteFor(Query.PagerId) ? Accepted : Refused;
}

int32_t TSnppBridge::Send(const TSnppQuery& Query)
{
    const std::optional<TSnppRoute> route = RouteFor(Query.PagerId);
    if (!route)
        return NotSent; // not counted as sent or not sent
    const bool sent = route->Send(Query.PagerId, Query.Message);
    (sent ? Counters.Sent : Counters.NotSent).Increment();
    return sent ? Accepted : NotSent;
}

std::optional<TSnppRoute> TSnppBridge::RouteFor(const std::string& Number) const
{
    return FindRoute ? FindRoute(Number) : std::nullopt;
}
