#pragma once
#include <string>

#include "sms/SmsMessage.h"

class TPhonePoller;
class TPhone;
struct TRoute;

// What a check handler works with: its thread, the route of the thread's RouteNo with its
// phone, the prefix P of its event texts, and the one message record it reuses for every read.
class TPollBase {
protected:
    // Prefix gives P from the phone's port number: "1" -> "1:" or "COM1:".
    TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const std::string& PortNumber));

    TPhonePoller& Thread;
    TRoute& Route;
    TPhone& Phone;
    const std::string P;
    TSmsMessage Message;
};
