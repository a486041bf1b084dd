#pragma once
#include <functional>

#include "phone/PhoneResult.h"

struct TRoute;
struct TOutgoingText;

// Told that a send through a route begins (true) and that it has ended (false).
using TSendObserver = std::function<void(bool Sending)>;

// The one send step of every sender: waits at most Route.LockWaitMs for Route's lock (Timeout
// past it, with nothing sent or told), holds it for the whole send, tells Observer
// (unless it is empty) around it, inside the lock and however the send ends, and gives the
// result of the route phone's SendSms. The route has its phone.
TPhoneResult RouteSend(TRoute& Route, TOutgoingText& Text, const TSendObserver& Observer);
