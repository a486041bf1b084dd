#pragma once
#include <functional>
#include <optional>
#include <string>

// How a send through a route ended, as the paging bridge answers it.
enum class TSnppSendOutcome {
    Sent,     // the phone took every part
    NotSent,  // the phone failed or refused
    TooLarge, // the text needs more parts than one message may have: nothing was sent
};

const char* SnppSendOutcomeName(TSnppSendOutcome Outcome);

// The output route chosen for a number, as the paging bridge uses it.
struct TSnppRoute {
    // The whole send through the route, one sender at a time, reported in the event log with
    // the client's address: number, text, address.
    std::function<TSnppSendOutcome(const std::string& Number, const std::u16string& Text,
                                   const std::string& PeerAddress)>
        Send;
};

// Route selection for a number: the first route that is on, connected and covers the number,
// or none. The route table provides it; an empty finder means no route is set up yet.
using TSnppRouteFinder = std::function<std::optional<TSnppRoute>(const std::string& Number)>;
