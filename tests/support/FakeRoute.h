#pragma once
#include <string>
#include <utility>
#include <vector>

#include "events/TrafficCounter.h"
#include "snpp/SnppBridge.h"
#include "snpp/SnppRoute.h"
#include "text/Cp1251.h"

// One route that serves every number beginning with its prefix, with a send that answers a
// fixed outcome and records what it was given.
struct TFakeRoute {
    explicit TFakeRoute(std::string Prefix) : Prefix(std::move(Prefix)) {}

    const std::string Prefix;
    TSnppSendOutcome Outcome = TSnppSendOutcome::Sent;
    // Read once the sends have ended: number and text (as UTF-8), and the client's address.
    std::vector<std::pair<std::string, std::string>> Sent;
    std::vector<std::string> Peers;

    TSnppRouteFinder Finder()
    {
        return [this](const std::string& Number) -> std::optional<TSnppRoute> {
            if (!Number.starts_with(Prefix) && !Number.starts_with("+" + Prefix))
                return std::nullopt;
            return TSnppRoute{[this](const std::string& To, const std::u16string& Text, const std::string& Peer) {
                Sent.emplace_back(To, WideToUtf8(Text));
                Peers.push_back(Peer);
                return Outcome;
            }};
        };
    }
};

// The bridge's counters.
struct TSnppCounts {
    TTrafficCounter Requests;
    TTrafficCounter Sent;
    TTrafficCounter NotSent;

    TSnppCounters Counters() { return {Requests, Sent, NotSent}; }
};

// The bridge with the default administrator ("admin", "qom") over one fake route.
struct TBridgedRoute {
    explicit TBridgedRoute(std::string Prefix = "7") : Route(std::move(Prefix)) {}

    TSnppCounts Counts;
    TFakeRoute Route;
    TSnppBridge Bridge{Counts.Counters(), {"admin", "qom"}, Route.Finder()};
};
