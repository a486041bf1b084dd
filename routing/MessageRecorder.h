#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "phone/PhoneResult.h"
#include "sms/Concatenation.h"
#include "sms/StatusReport.h"

struct TOutgoingText;

// A send the send page or SNPP made, as it ended.
struct TFinishedSend {
    std::string Number;
    std::u16string Text;
    int RouteNo = 0;
    int Parts = 0;
    bool Sent = false;
    std::string PhoneReply; // the phone's per-part reply: references or the error
};

// A message a route's phone received, as it was saved.
struct TReceivedSms {
    std::string Sender;
    std::u16string Text;
    int RouteNo = 0;
    std::optional<int64_t> CentreTimeMs; // the centre's time stamp, when it reads
    std::optional<TConcatenation> Part;  // a part of a concatenated message
};

// A status report a route's phone received.
struct TReceivedReport {
    int RouteNo = 0;
    TStatusReport Report; // sms/StatusReport.h
};

// Keeps a record of the messages the gateway sent and received. A record that cannot be
// kept is reported by the recorder, never thrown: the send or the save it follows stands.
class TMessageRecorder {
public:
    virtual ~TMessageRecorder() = default;
    virtual void RecordSend(const TFinishedSend& Send) = 0;
    virtual void RecordReceived(const TReceivedSms& Sms) = 0;
    virtual void RecordReport(const TReceivedReport& Report) = 0;
};

// The record of Sms sent through route RouteNo with Result.
TFinishedSend FinishedSendOf(const TOutgoingText& Sms, int RouteNo, TPhoneResult Result);
