#pragma once
#include <atomic>
#include <string>

#include "platform/CriticalSection.h"
#include "routing/RouteActivity.h"

class TPhone;
class TPhonePoller;

// One output route: a phone on a serial port, the destination prefixes it serves and the
// lock every sender holds for a whole send through it (see RouteSend). Start-up fills the
// fields and sets Enabled last; a route whose Enabled reads false is never chosen, so the
// HTTP and SNPP threads that already run during start-up never see a half-filled route.
// Afterwards the table is only read, but for Activity, which has its own lock.
struct TRoute {
    std::atomic<TPhone*> Phone{nullptr}; // every route gets one, on or off
    std::string PortStr;                 // "COM1 baud=19200"
    std::string PhonePrefix;             // "7902,7910,8902,8910"
    TCriticalSection Lock;
    int LockWaitMs = 60000; // how long a sender waits for Lock before it gives up
    std::atomic<TPhonePoller*> CheckThread{nullptr}; // only when on
    std::atomic<bool> Enabled{false};
    TRouteActivity Activity; // what it last did, for the state page
};
