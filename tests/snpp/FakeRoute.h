#pragma once
#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "app/GatewayState.h"
#include "platform/Clock.h"
#include "snpp/SnppBridge.h"
#include "snpp/SnppRoute.h"

// One route that serves every number beginning with its prefix, with a real lock and a
// phone that answers a fixed code and records what it was given.
struct TFakeRoute {
    std::string Prefix = "7";
    int Code = 0;
    int SendMs = 0;
    TCriticalSection Lock;
    std::atomic<int> Busy{0};
    std::atomic<int> MostBusy{0};
    std::vector<std::pair<std::string, std::string>> Sent; // guarded by Lock

    TSnppRouteFinder Finder()
    {
        return [this](const std::string& Number) -> std::optional<TSnppRoute> {
            if (!Number.starts_with(Prefix) && !Number.starts_with("+" + Prefix))
                return std::nullopt;
            return TSnppRoute{&Lock, [this](const std::string& To, const std::string& Text) {
                                  const int now = ++Busy;
                                  MostBusy.store(std::max(MostBusy.load(), now));
                                  Sent.emplace_back(To, Text);
                                  SleepMs(SendMs);
                                  --Busy;
                                  return Code;
                              }};
        };
    }
};

// Gateway state with the default administrator ("admin", "qom"), one fake route and the
// bridge over both.
struct TBridgedRoute {
    TGatewayState App;
    TFakeRoute Route;
    TSnppBridge Bridge;

    TBridgedRoute() : Bridge(App, Route.Finder())
    {
        App.AdminUser = "admin";
        App.AdminPassword = "qom";
    }
};
