#include "api/StatusCalls.h"

#include "api/ApiContext.h"
#include "api/ApiTexts.h"
#include "api/MetricsText.h"
#include "api/OpenApiDocument.h"
#include "api/RouteView.h"
#include "notify/DeliveryPolicy.h"
#include "platform/Clock.h"
#include "routing/PrefixList.h"
#include "store/MessageStore.h"

namespace {

using nlohmann::json;

json TextOrNull(const std::string& Text) { return Text.empty() ? json(nullptr) : json(Text); }

} // namespace

TApiReply ListRoutes(const TApiRequest& Request)
{
    json routes = json::array();
    for (const TRouteView& route : RouteViews(*Request.Api.Routes)) {
        const int64_t queued = route.Enabled ? Request.Api.Store->QueuedFor(PrefixRuns(route.Prefixes)).Count : 0;
        routes.push_back({{"instance", Request.Api.InstanceName},
                          {"route", route.Route},
                          {"enabled", route.Enabled},
                          {"connected", route.Connected},
                          {"phone", TextOrNull(route.Phone)},
                          {"operator", TextOrNull(route.Operator)},
                          {"signal", TextOrNull(route.Signal)},
                          {"battery", TextOrNull(route.Battery)},
                          {"prefixes", route.Prefixes},
                          {"queued", queued},
                          {"last_error", TextOrNull(route.LastError)}});
    }
    return JsonReply(THttpStatus::Ok, {{"routes", routes}});
}

TApiReply Health(const TApiRequest& Request)
{
    json store{{"ok", true}, {"error", nullptr}};
    try {
        Request.Api.Store->Probe();
    } catch (const EStoreError& error) {
        store = {{"ok", false}, {"error", error.what()}};
    }
    int connected = 0;
    for (const TRouteView& route : RouteViews(*Request.Api.Routes))
        connected += route.Connected ? 1 : 0;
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
    const TServerLoad load = Request.Api.ServerLoad();
    snapshot.HttpConnections = load.HttpConnections;
    snapshot.SnppConnections = load.SnppConnections;
    if (Request.Api.Webhook)
        snapshot.WebhookBacklog = Request.Api.Store->PendingEvents(snapshot.NowMs - DeliveryWindowMs);
    TApiReply reply;
    reply.Body = MetricsText(snapshot);
    reply.ContentType = ApiTexts::MetricsType;
    return reply;
}

TApiReply OpenApi(const TApiRequest&)
{
    TApiReply reply;
    reply.Body = OpenApiDocument;
    return reply;
}
