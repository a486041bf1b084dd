#pragma once
#include <string>

#include "polling/SavedMessageMark.h"
#include "sms/SmsMessage.h"

class TPhonePoller;
class TPhone;
struct TPhoneState;
struct TRoute;

// What a check handler works with: its thread, the route of the thread's context with its
// phone, the prefix EventPrefix of its event texts, and the one message record it reuses for every read.
class TPollBase {
protected:
    // Prefix gives EventPrefix from the phone's port: "1:" or "COM1:" for COM1.
    TPollBase(TPhonePoller& Thread, std::string (*Prefix)(const TPhoneState& Phone));

    // Saves Message in the next insms file of the message directory, counts it as received
    // and marks it saved. Called right after a read and before the delete, which must not
    // happen when this gives false. A status report is handed to the recorder as one; it has
    // a file only when it also reads as a received message (ReadsAsDelivery).
    bool SaveMessage();
    // Hands a status report of the route's phone to the recorder.
    void HandOver(const TStatusReport& Report);
    // Message, just read, is the one saved last whose delete has not succeeded yet: only its
    // delete is to be tried again.
    bool SavedBefore() const;
    // Message's delete succeeded.
    void Deleted();
    // Reports a failure of the check as event Kind and keeps Text as the route's last error.
    void Failed(int Kind, const std::string& Text);
    // Whether the phone answered the last try, for the state page.
    void Answered(bool Answers);

    TPhonePoller& Thread;
    TRoute& Route;
    TPhone& Phone;
    const std::string EventPrefix;
    TSmsMessage Message;

private:
    TSavedMark MarkOfMessage() const;

    TSavedMessageMark Saved;
};
