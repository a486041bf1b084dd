#pragma once
#include <functional>
#include <string>

#include "phone/PhoneResult.h"

struct TRoute;
struct TOutgoingText;
class TPhone;

// Told that a send through a route begins (true) and that it has ended (false).
using TSendObserver = std::function<void(bool Sending)>;

// The one send step of every sender: waits at most Route.LockWaitMs for Route's lock (Timeout
// past it, with nothing sent or told), holds it for the whole send, tells Observer
// (unless it is empty) around it, inside the lock and however the send ends, and gives the
// result of the route phone's SendSms. The route has its phone.
TPhoneResult RouteSend(TRoute& Route, TOutgoingText& Text, const TSendObserver& Observer);

// The same step around any send on the route's phone (the queue's planned parts); Reply,
// read once Send has run, is the phone's reply the state page shows with a failure. A send
// its sender stopped (Stopped) leaves the route's activity as it was.
TPhoneResult RouteSendWith(TRoute& Route, const std::function<TPhoneResult(TPhone&)>& Send,
                           const TSendObserver& Observer, const std::string& Reply = {});
