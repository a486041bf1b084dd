#pragma once
#include "api/ApiCall.h"

// GET /api/v1/routes: {"routes": [{"instance", "route", "enabled", "connected", "phone",
// "operator", "signal", "battery", "prefixes", "queued", "last_error"}]}.
TApiReply ListRoutes(const TApiRequest& Request);
// GET /healthz: 200 when the store takes writes and a route is connected, else 503; both
// said in {"status", "store": {"ok", "error"}, "routes_connected"}.
TApiReply Health(const TApiRequest& Request);
// GET /metrics: MetricsText.
TApiReply Metrics(const TApiRequest& Request);
// GET /api/v1/openapi.json: the built-in description.
TApiReply OpenApi(const TApiRequest& Request);
