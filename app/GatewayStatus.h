#pragma once
#include <string>
#include <vector>

#include "web/SiteContext.h"

struct TGatewayState;
class TRouteTable;

// The servers as State has them now: zeros for one not made yet. Reads without waiting, so
// another thread than the main one calls it only once start-up is done.
TServerStatus ServerStatus(const TGatewayState& State);

// One route as the window shows it.
struct TRouteState {
    bool Enabled = false;
    bool Connected = false;
    std::string PortName; // "COM1" of "COM1 baud=19200", or the device path
};

// What the main window shows of the gateway, read at one moment on the main thread.
struct TGatewayStatus {
    std::string VersionText;
    std::string SentText;    // the sent messages' counter: "0 / 0 / 0 (0)"
    std::string LogFileName; // the current event log file; empty before there is one
    TServerStatus Servers;   // as the state page shows them
    std::vector<TRouteState> Routes; // routes 1 to 3 in order
};
TGatewayStatus GatewayStatus(TGatewayState& State);

// Routes 1 to 3 in order, as they are now.
std::vector<TRouteState> RouteStates(const TRouteTable& Routes);
