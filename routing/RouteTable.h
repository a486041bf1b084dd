#pragma once
#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CriticalSection.h"

class TPhone;
class TPhonePoller;

// One output route: a phone on a serial port, the destination prefixes it serves and the
// lock every sender holds for a whole send through it. Start-up fills the fields and sets
// Enabled last; a route whose Enabled reads false is never chosen, so the HTTP and SNPP
// threads that already run during start-up never see a half-filled route. Afterwards the
// table is only read.
struct TRoute {
    std::atomic<TPhone*> Phone{nullptr}; // every route gets one, on or off
    std::string PortStr;                    // "COM1 baud=19200"
    std::string PhonePrefix;                // "7902,7910,8902,8910"
    TCriticalSection Lock;
    std::atomic<TPhonePoller*> CheckThread{nullptr}; // only when on and its port opened
    std::atomic<bool> Enabled{false};
};

inline constexpr int RouteCount = 3;

// Routes 1, 2 and 3 at the indexes 0, 1 and 2; made with the process, never destroyed.
std::array<TRoute, RouteCount>& Routes();

// The route's entry for a number 1 to 3.
TRoute& Route(int RouteNo);

// Every maximal run of digits of List is one prefix; Number is covered when it begins with
// a prefix, or with "+" and a prefix: "7902 7910" covers "+79101234567", not "27902...".
bool PrefixListCovers(std::string_view List, std::string_view Number);

// Does route RouteNo (1 to 3) cover Number?
bool RouteCovers(int RouteNo, const std::string& Number);

// The first route that is on, whose phone is connected and that covers Number; none
// without one. There is no default route.
std::optional<int> SelectRoute(const std::string& Number);

// True while any route's phone is inside a send.
bool AnyRouteSending();
