#pragma once
#include "routing/MessageRecorder.h"

class TMessageStore;

// Records the sends of the send page and SNPP and the received messages in the message
// store. A record the store refuses is reported, kind 100: "Can not record SMS message in
// message store: <reason>".
class TStoreRecorder : public TMessageRecorder {
public:
    explicit TStoreRecorder(TMessageStore& Store) : Store(Store) {}
    void RecordSend(const TFinishedSend& Send) override;
    void RecordReceived(const TReceivedSms& Sms) override;
    void RecordReport(const TReceivedReport& Report) override;

private:
    TMessageStore& Store; // calls may come from any thread
};
