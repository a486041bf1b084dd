#include "snpp/SnppBridge.h"

#include "events/TrafficCounter.h"
#include "snpp/SnppMessageText.h"
#include "snpp/SnppLogin.h"
#include "snpp/SnppPagerId.h"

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
        Query.Result = TSnppAnswer::Accepted;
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

TSnppAnswer TSnppBridge::Login(const TSnppQuery& Query) const
{
    const bool matches = SnppLoginMatches(Query.LoginText, Admin.User, Admin.Password);
    return matches ? TSnppAnswer::Accepted : TSnppAnswer::Refused;
}

TSnppAnswer TSnppBridge::CheckPager(const TSnppQuery& Query) const
{
    // Only "+" and decimal digits reach a route: "0x1F" would match a prefix "0" and the
    // number encoder would turn its letters into wrong digits.
    if (!IsValidPagerId(Query.PagerId))
        return TSnppAnswer::Refused;
    return RouteFor(Query.PagerId) ? TSnppAnswer::Accepted : TSnppAnswer::Refused;
}

TSnppAnswer TSnppBridge::Send(const TSnppQuery& Query)
{
    const std::optional<TSnppRoute> route = RouteFor(Query.PagerId);
    if (!route)
        return TSnppAnswer::Failed; // not counted as sent or not sent
    const bool sent = route->Send(Query.PagerId, SnppMessageText(Query.Message), Query.PeerAddress);
    (sent ? Counters.Sent : Counters.NotSent).Increment();
    return sent ? TSnppAnswer::Accepted : TSnppAnswer::Failed;
}

std::optional<TSnppRoute> TSnppBridge::RouteFor(const std::string& Number) const
{
    return FindRoute ? FindRoute(Number) : std::nullopt;
}
