#pragma once
#include <cstdint>

#include "store/MessageRecorder.h"

class TMessageStore;

// Records the sends of the send page and SNPP, the received messages and the status reports
// in the message store. A record the store refuses is reported, kind 100: "Can not record SMS
// message in message store: <reason>". A status report is matched to its part looking back
// ReportWindowMs, and what it did is reported (dispatch/DeliveryEvents).
class TStoreRecorder : public TMessageRecorder {
public:
    TStoreRecorder(TMessageStore& Store, int64_t ReportWindowMs) : Store(Store), ReportWindowMs(ReportWindowMs) {}
    void RecordSend(const TFinishedSend& Send) override;
    void RecordReceived(const TReceivedSms& Sms) override;
    void RecordReport(const TReceivedReport& Report) override;

private:
    TMessageStore& Store; // calls may come from any thread
    const int64_t ReportWindowMs;
};
