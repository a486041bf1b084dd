#pragma once
#include <array>
#include <optional>
#include <string>

#include "routing/Route.h"

inline constexpr int RouteCount = 3;

// The process's routes 1, 2 and 3, made with the process and never destroyed.
class TRouteTable {
public:
    // Routes 1, 2 and 3 at the indexes 0, 1 and 2.
    static std::array<TRoute, RouteCount>& All();
    // The route numbered RouteNo, 1 to 3.
    static TRoute& At(int RouteNo);
};

// Does route RouteNo (1 to 3) cover Number (see PrefixListCovers)?
bool RouteCovers(int RouteNo, const std::string& Number);

// The first route that is on, whose phone is connected and that covers Number; none
// without one. There is no default route.
std::optional<int> SelectRoute(const std::string& Number);

// True while any route's phone is inside a send.
bool AnyRouteSending();
