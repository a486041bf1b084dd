#pragma once
#include <string>

#include "sms/SmsMessage.h"

class TChThread;
class TGSMPhone;
struct TGSMInterface;

// What a check handler works with: its thread, the route of the thread's RouteNo with its
// phone, the prefix P of its event texts, and the one message record it reuses for every read.
class TPhoneCheck {
protected:
    // Prefix gives P from the phone's port number: "1" -> "1:" or "COM1:".
    TPhoneCheck(TChThread& Thread, std::string (*Prefix)(const std::string& PortNumber));

    TChThread& Thread;
    TGSMInterface& Route;
    TGSMPhone& Phone;
    const std::string P;
    TGSM_SMSMessage Message;
};
