#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "sms/Concatenation.h"
#include "sms/StatusReport.h"

// A send the send page or SNPP made, as it ended (routing/FinishedSend).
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

// Keeps a record of the messages the gateway sent and received: the port through which the
// routes' check threads (received messages, status reports), the send page and SNPP (their
// sends) reach the store. A record that cannot be kept is reported by the recorder, never
// thrown: the send or the save it follows stands.
class TMessageRecorder {
public:
    virtual ~TMessageRecorder() = default;
    virtual void RecordSend(const TFinishedSend& Send) = 0;
    virtual void RecordReceived(const TReceivedSms& Sms) = 0;
    virtual void RecordReport(const TReceivedReport& Report) = 0;
};
