#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/RouteView.h"
#include "store/MessageRecords.h"
#include "store/RouteBeat.h"

// What GET /metrics shows, gathered at one moment.
struct TMetricsSnapshot {
    int64_t NowMs = 0;
    TStoreStatistics Store;
    std::vector<TRouteView> Routes;
    std::vector<TRouteBeat> Instances; // the routes of every instance, this one's first
    int HttpConnections = 0;
    int SnppConnections = 0;
    int64_t WebhookBacklog = 0; // events waiting for the webhook; 0 without one
};

// The Prometheus text exposition (format 0.0.4) of Snapshot:
//   qarn_messages{state}                       gauge, outgoing messages by state
//   qarn_received_messages                     gauge, received messages
//   qarn_route_sent_total{route}               counter, outgoing messages a route sent (delivered or not)
//   qarn_route_failed_total{route}             counter, outgoing messages that failed on a route
//   qarn_route_received_total{route}           counter, messages a route received
//   qarn_queue_depth                           gauge, queued messages
//   qarn_queue_oldest_age_seconds              gauge, age of the oldest queued message (0 when none)
//   qarn_route_connected{route}                gauge, 1 when the route's phone is connected
//   qarn_phone_signal{route}, qarn_phone_battery{route}   gauges, the phone's last readings
//   qarn_http_connections, qarn_snpp_connections          gauges, open connections
//   qarn_webhook_backlog                       gauge, events not yet delivered to the webhook
//   qarn_instance_up{instance}                 gauge, 1 while an instance's heartbeat is current
//   qarn_instance_route_connected{instance,route}   gauge, 1 when the route claims (connected, not resting, up)
//   qarn_instance_route_queued{instance,route}      gauge, queued messages the route's prefixes cover
std::string MetricsText(const TMetricsSnapshot& Snapshot);
