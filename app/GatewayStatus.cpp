#include "app/GatewayStatus.h"

#include "app/GatewayState.h"
#include "events/EventLog.h"
#include "http/HttpServer.h"
#include "phone/Phone.h"
#include "routing/RouteTable.h"
#include "snpp/SnppServer.h"

namespace {

TListenerStatus HttpStatus(const THttpServer* Server)
{
    if (Server == nullptr)
        return {};
    return {Server->Active(), Server->Port, Server->Connections(), Server->MaxConnections()};
}

TListenerStatus SnppStatus(const TSnppServer* Server)
{
    if (Server == nullptr)
        return {};
    return {Server->Active(), Server->Port(), Server->Connections(), Server->MaxConnections()};
}

} // namespace

std::vector<TRouteState> RouteStates(const TRouteTable& Routes)
{
    std::vector<TRouteState> states;
    for (const TRoute& route : Routes.All()) {
        const TPhone* phone = route.Phone.load();
        states.push_back({route.Enabled.load(), phone != nullptr && phone->Link.Now().Usable(),
                          phone != nullptr ? phone->PortName() : std::string()});
    }
    return states;
}

TServerStatus ServerStatus(const TGatewayState& State)
{
    return {HttpStatus(State.WebServer), SnppStatus(State.SnppServer), State.SnppEnabled};
}

TGatewayStatus GatewayStatus(TGatewayState& State)
{
    TEventLog* log = State.EventLog.load();
    // Filled by position, so the order must match the fields of TGatewayStatus.
    return {State.VersionText, State.StatSent.AsText(), log != nullptr ? log->FileName() : std::string(),
            ServerStatus(State), RouteStates(State.Routes)};
}
