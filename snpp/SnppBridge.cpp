/*
 * Answers each query from a paging connection by switching on its operation and writing the answer
 * back into the query. Logins go through the optional throttle, while pager checks and sends both
 * look up a route by number. The bridge changes no members of its own after construction; what it
 * updates are the shared counters.
 */
#include "snpp/SnppBridge.h"

#include "auth/LoginThrottle.h"
#include "events/ReportEvent.h"
#include "events/TrafficCounter.h"
#include "snpp/SnppMessageText.h"
#include "snpp/SnppLogin.h"
#include "snpp/SnppPagerId.h"

namespace {

// "127.0.0.1 - SNPP login refused"
constexpr const char* LoginRefusedEvent = " - SNPP login refused";

} // namespace

// The counters are held by reference and must outlive the bridge.
TSnppBridge::TSnppBridge(TSnppCounters Counters, TSnppAdmin Admin, TSnppRouteFinder FindRoute)
    : Counters(Counters), Admin(std::move(Admin)), FindRoute(std::move(FindRoute))
{
}

void TSnppBridge::Answer(TSnppQuery& Query)
{
    // Counted before the switch, so refused and failed requests are included.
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
    const auto check = [&] { return SnppLoginMatches(Query.LoginText, Admin.User, Admin.Password); };
    // With a throttle, the check is handed over together with the peer address and the throttle's
    // verdict stands; without one, the check runs directly.
    const bool matches = Admin.Throttle != nullptr ? Admin.Throttle->Attempt(Query.PeerAddress, check) : check();
    if (!matches)
        ReportEvent(KindError, Query.PeerAddress + LoginRefusedEvent);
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
    // Looked up afresh, since CheckPager keeps no route; a number that has lost its route since
    // then gives Failed.
    const std::optional<TSnppRoute> route = RouteFor(Query.PagerId);
    if (!route)
        return TSnppAnswer::Failed; // not counted as sent or not sent
    // TooLarge is counted as NotSent too; only the answer below tells the two apart.
    const TSnppSendOutcome outcome = route->Send(Query.PagerId, SnppMessageText(Query.Message), Query.PeerAddress);
    (outcome == TSnppSendOutcome::Sent ? Counters.Sent : Counters.NotSent).Increment();
    switch (outcome) {
    case TSnppSendOutcome::Sent:
        return TSnppAnswer::Accepted;
    case TSnppSendOutcome::NotSent:
        return TSnppAnswer::Failed;
    case TSnppSendOutcome::TooLarge:
        return TSnppAnswer::Refused; // "554 Message Failed (Traffic overrun)", as a DATA over the cap
    }
    return TSnppAnswer::Failed;
}

std::optional<TSnppRoute> TSnppBridge::RouteFor(const std::string& Number) const
{
    // An unset finder serves no number, so CheckPager refuses and Send fails.
    return FindRoute ? FindRoute(Number) : std::nullopt;
}

const char* SnppSendOutcomeName(TSnppSendOutcome Outcome)
{
    switch (Outcome) {
    case TSnppSendOutcome::Sent:
        return "sent";
    case TSnppSendOutcome::NotSent:
        return "not sent";
    case TSnppSendOutcome::TooLarge:
        return "too large";
    }
    return "?";
}
