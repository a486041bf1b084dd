#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// The centre's status reports for submits that ask for one (TP-SRR), as the simulated phone
// receives them after --report-delay.

// --reports: "none" gives -1, "delivered" 0, "failed:70" (or "failed:0x46") that status;
// false for any other text.
bool ReportStatusOf(const std::string& Reports, int& Status);

// The SMS-STATUS-REPORT in hex (empty centre field) for the submit SubmitHex (SMS-centre field
// first), given message reference Reference: recipient from the submit, both times Now (UTC).
// Empty when the submit asks for no report or does not read.
std::string StatusReportUnit(const std::string& SubmitHex, int Reference, uint8_t Status, std::time_t Now);

// Reports waiting for their moment, in the order they were made.
class TDueReports {
public:
    void Add(int64_t DueMs, std::string Hex);
    // The reports due by NowMs, oldest first.
    std::vector<std::string> Take(int64_t NowMs);
    // How long to wait for the next one, at most LongestMs.
    int WaitMs(int64_t NowMs, int LongestMs) const;

private:
    std::vector<std::pair<int64_t, std::string>> Waiting;
};
