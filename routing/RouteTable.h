#pragma once
#include <array>
#include <optional>
#include <string>

#include "routing/Route.h"

inline constexpr int RouteCount = 3;

// Routes 1, 2 and 3. The gateway's table is a part of its state, made once and never
// destroyed; start-up fills it and afterwards it is only read.
class TRouteTable {
public:
    // Routes 1, 2 and 3 at the indexes 0, 1 and 2.
    std::array<TRoute, RouteCount>& All() { return Routes; }
    const std::array<TRoute, RouteCount>& All() const { return Routes; }
    // The route numbered RouteNo, 1 to 3.
    TRoute& At(int RouteNo) { return Routes.at(static_cast<size_t>(RouteNo - 1)); }
    const TRoute& At(int RouteNo) const { return Routes.at(static_cast<size_t>(RouteNo - 1)); }

private:
    std::array<TRoute, RouteCount> Routes;
};

// Does route RouteNo (1 to 3) of Routes cover Number (see PrefixListCovers)?
bool RouteCovers(const TRouteTable& Routes, int RouteNo, const std::string& Number);

// The first route of Routes that is on, whose phone is connected and that covers Number;
// none without one. There is no default route.
std::optional<int> SelectRoute(const TRouteTable& Routes, const std::string& Number);

// True while the phone of any route of Routes is inside a send.
bool AnyRouteSending(const TRouteTable& Routes);
