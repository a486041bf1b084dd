#pragma once
#include <functional>
#include <optional>
#include <string>

// The output route chosen for a number, as the paging bridge uses it.
struct TSnppRoute {
    // The whole send through the route, one sender at a time, reported in the event log with
    // the client's address: number, text, address; true when the phone sent it.
    std::function<bool(const std::string& Number, const std::u16string& Text, const std::string& PeerAddress)> Send;
};

// Route selection for a number: the first route that is on, connected and covers the number,
// or none. The route table provides it; an empty finder means no route is set up yet.
using TSnppRouteFinder = std::function<std::optional<TSnppRoute>(const std::string& Number)>;
