#pragma once
#include <string>
#include <vector>

#include "app/GatewayStatus.h"

// What the gateway tells the service manager: READY=1 once start-up is done and again after a
// restart in place that did not happen, RELOADING=1 before the image is replaced, STATUS= with
// the routes' state when it changes, and WATCHDOG=1 each second when the manager asks for it.
// Used on the main thread only.
class TServiceNotifier {
public:
    TServiceNotifier();

    void Ready();
    void Reloading();
    void Tick(const std::vector<TRouteState>& Routes);

private:
    bool Watchdog;
    std::string LastStatus;
};

// "routes: 1 COM1 connected, 2 COM2 waiting, 3 off"
std::string RoutesStatusText(const std::vector<TRouteState>& Routes);
