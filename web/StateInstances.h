#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "routing/RouteTable.h"

// A route of an instance sharing the store, as the state page shows it.
struct TInstanceRoute {
    int Route = 1;
    std::string State;  // "connected", "off", "resting"
    std::string Device; // "COM1"; empty when off
    int64_t Queued = 0;
};

// One instance and its routes.
struct TInstanceRoutes {
    std::string Name;
    bool Own = false;  // this gateway
    bool Down = false; // it missed its heartbeats
    std::vector<TInstanceRoute> Routes;
};

// Every instance sharing the store, this one among them; throws std::runtime_error with the
// reason when the store cannot answer.
using TInstanceReader = std::function<std::vector<TInstanceRoutes>()>;

// A row of the routes' table: its first cell and a cell per route, HTML.
struct TInstanceRow {
    std::string Option;
    std::array<std::string, RouteCount> Cells;
};

// One row per instance when another instance shares the store; none for a lone gateway, whose
// page stays as it was.
std::vector<TInstanceRow> InstanceRows(const std::vector<TInstanceRoutes>& Instances);
