#include "desktop/StateTexts.h"

#include <cstdio>

TStateLine InterfaceLine(const TInterfaceState& State)
{
    bool failed = !State.HttpActive;
    std::string text = std::string(State.HttpActive ? "HTTP started at port " : "HTTP not started at port ") +
                       std::to_string(State.HttpPort);
    if (!State.SnppEnabled) {
        text += ", SNPP disabled";
    } else {
        failed = failed || !State.SnppActive;
        text += State.SnppActive ? ", SNPP started at port " : ", SNPP not started at port ";
        text += std::to_string(State.SnppPort);
    }
    return {text, failed};
}

TStateLine RouteLine(std::span<const TRouteState> Routes)
{
    std::string ports;
    bool failed = false;
    for (const TRouteState& route : Routes) {
        if (!route.Enabled)
            continue;
        if (route.Connected)
            ports += route.PortName + ",";
        else
            failed = true;
    }
    if (!ports.empty()) {
        ports.pop_back();
        return {"GSM interface started at ports: " + ports, failed};
    }
    if (failed)
        return {"GSM interface not started !", true};
    return {"GSM interface disabled", std::nullopt};
}

std::string UptimeText(int64_t ElapsedMs)
{
    constexpr int64_t MsPerDay = 24 * 3600 * 1000;
    const int64_t elapsed = ElapsedMs > 0 ? ElapsedMs : 0;
    const int64_t seconds = elapsed % MsPerDay / 1000;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return std::to_string(elapsed / MsPerDay) + " days " + clock;
}
