#pragma once
// A message recorder that keeps what it is told, for the tests to read.
#include <mutex>
#include <vector>

#include "store/MessageRecorder.h"

class TKeptRecords : public TMessageRecorder {
public:
    void RecordSend(const TFinishedSend& Send) override
    {
        std::lock_guard hold(Lock);
        Sends.push_back(Send);
    }
    void RecordReceived(const TReceivedSms& Sms) override
    {
        std::lock_guard hold(Lock);
        Received.push_back(Sms);
    }
    void RecordReport(const TReceivedReport& Report) override
    {
        std::lock_guard hold(Lock);
        Reports.push_back(Report);
    }
    std::vector<TFinishedSend> SendsSoFar()
    {
        std::lock_guard hold(Lock);
        return Sends;
    }

    std::vector<TReceivedReport> ReportsSoFar()
    {
        std::lock_guard hold(Lock);
        return Reports;
    }

private:
    std::mutex Lock; // both lists: the senders and check threads tell from their own threads
    std::vector<TFinishedSend> Sends;
    std::vector<TReceivedSms> Received;
    std::vector<TReceivedReport> Reports;
};
