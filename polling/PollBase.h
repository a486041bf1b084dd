#pragma once
#include <string>

#include "sms/SmsMessage.h"

class TPhonePoller;
class TPhone;
struct TRoute;

// What a check handler works with: its thread, the route of the thread's context with its
// phone, the prefix EventPrefix of its event texts, and the one message record it reuses for every read.
class TPollBase {
protected:
    // Prefix gives EventPrefix from the phone's port number: "1" -> "1:" or "COM1:".
    TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const std::string& PortNumber));

    // Saves Message in the next insms file of the message directory and counts it as
    // received. Called right after a read and before the delete, which must not happen when
    // this gives false.
    bool SaveMessage();

    TPhonePoller& Thread;
    TRoute& Route;
    TPhone& Phone;
    const std::string EventPrefix;
    TSmsMessage Message;
};
