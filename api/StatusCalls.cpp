/*
 * Answers the status calls by gathering values through the request's API context and rendering
 * them as JSON or as metrics text. The route list and the metrics ask InstanceRoutes for the
 * routes, while the health check counts connected phones in the route table itself. The handlers
 * share no state and build a new reply per call.
 */
#include "api/StatusCalls.h"

#include "api/ApiContext.h"
#include "api/ApiTexts.h"
#include "api/MetricsText.h"
#include "api/OpenApiDocument.h"
#include "api/RouteView.h"
#include "notify/DeliveryPolicy.h"
#include "platform/Clock.h"
#include "store/MessageStore.h"
#include "store/MomentText.h"

namespace {

using nlohmann::json;

// An empty reading becomes JSON null, so a client sees an absent value as null and not as "".
json TextOrNull(const std::string& Text) { return Text.empty() ? json(nullptr) : json(Text); }

} // namespace

TApiReply ListRoutes(const TApiRequest& Request)
{
    // One clock reading serves the whole reply, so fetching the routes and judging which are down
    // use the same moment.
    const int64_t now = NowMs();
    json routes = json::array();
    for (const TRouteBeat& route : Request.Api.InstanceRoutes(now))
        routes.push_back({{"instance", route.Instance},
                          {"route", route.Route},
                          {"enabled", route.Enabled},
                          {"connected", route.Connected},
                          {"phone", TextOrNull(route.Phone)},
                          {"operator", TextOrNull(route.Operator)},
                          {"signal", TextOrNull(route.Signal)},
                          {"battery", TextOrNull(route.Battery)},
                          {"prefixes", route.Prefixes},
                          {"queued", route.Queued},
                          {"last_error", TextOrNull(route.LastError)},
                          {"device", TextOrNull(route.Device)},
                          {"state", RouteBeatStateName(route.State)},
                          {"down", InstanceIsDown(route, now)},
                          {"beat", MomentText(route.BeatMs)}});
    return JsonReply(THttpStatus::Ok, {{"routes", routes}});
}

TApiReply Health(const TApiRequest& Request)
{
    json store{{"ok", true}, {"error", nullptr}};
    // EStoreError becomes part of the reply; an exception of another type leaves this function.
    try {
        Request.Api.Store->Probe();
    } catch (const EStoreError& error) {
        store = {{"ok", false}, {"error", error.what()}};
    }
    int connected = 0;
    for (const TRouteView& route : RouteViews(*Request.Api.Routes))
        connected += route.Connected ? 1 : 0;
    // Both conditions are needed: a working store with 0 connected routes gives 503, and so does a
    // failed probe with 3 connected.
    const bool healthy = store["ok"].get<bool>() && connected > 0;
    return JsonReply(healthy ? THttpStatus::Ok : THttpStatus::ServiceUnavailable,
                     {{"status", healthy ? "ok" : "unavailable"}, {"store", store}, {"routes_connected", connected}});
}

TApiReply Metrics(const TApiRequest& Request)
{
    TMetricsSnapshot snapshot;
    snapshot.NowMs = NowMs();
    snapshot.Store = Request.Api.Store->Statistics();
    snapshot.Routes = RouteViews(*Request.Api.Routes);
    snapshot.Instances = Request.Api.InstanceRoutes(snapshot.NowMs);
    const TServerLoad load = Request.Api.ServerLoad();
    snapshot.HttpConnections = load.HttpConnections;
    snapshot.SnppConnections = load.SnppConnections;
    // The store is asked about pending events only when a webhook is set, with the moment one
    // delivery window before the snapshot as the bound.
    if (Request.Api.Webhook)
        snapshot.WebhookBacklog = Request.Api.Store->PendingEvents(snapshot.NowMs - DeliveryWindowMs);
    TApiReply reply;
    reply.Body = MetricsText(snapshot);
    reply.ContentType = ApiTexts::MetricsType;
    return reply;
}

TApiReply OpenApi(const TApiRequest&)
{
    // Only the body is set, so the status and content type stay at TApiReply's defaults.
    TApiReply reply;
    reply.Body = OpenApiDocument;
    return reply;
}
