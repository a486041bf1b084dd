#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/CriticalSection.h"

// The output route chosen for a number, as the paging bridge uses it: the route's lock,
// which every sender through the route holds for a whole send, and its phone's SendText.
struct TSnppRoute {
    TCriticalSection* Lock = nullptr;
    // SendText of the route's phone: number, 8-bit text; the phone's result code, 0 when sent.
    std::function<int(const std::string& Number, const std::string& Text)> SendText;
};

// Route selection for a number: the first route that is on, connected and covers the number,
// or none. The route table provides it; an empty finder means no route is set up yet.
using TSnppRouteFinder = std::function<std::optional<TSnppRoute>(const std::string& Number)>;
