#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/GatewayStatus.h"

// The texts of the State tab, apart from the widgets that show them.

// One label's text and its background: red, the window's colour, or (empty) left as it was.
struct TStateLine {
    std::string Text;
    std::optional<bool> Red;
    bool operator==(const TStateLine&) const = default;
};

struct TInterfaceState {
    bool HttpActive = false;
    int HttpPort = 0;
    bool SnppEnabled = false;
    bool SnppActive = false;
    int SnppPort = 0;
};

// InterfacesLine: "HTTP started at port 80, SNPP disabled"; red when an interface that should run does not.
TStateLine InterfaceLine(const TInterfaceState& State);

// RoutesLine over routes 1 to 3: "GSM interface started at ports: COM1,COM3" (red when an enabled
// route's phone is not connected), "GSM interface not started !" (red) or "GSM interface
// disabled" (background left as it was).
TStateLine RouteLine(std::span<const TRouteState> Routes);

// UptimeLabel: whole days and the time of day elapsed, "1 days 02:03:04".
std::string UptimeText(int64_t ElapsedMs);
