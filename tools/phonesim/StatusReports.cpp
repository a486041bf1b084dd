/*
 * Builds the status report that answers a submitted unit and holds such reports until they are
 * due. ReportStatusOf turns the option text into a status, StatusReportUnit builds the report's
 * hex from the submit's own octets, and TDueReports queues hex under a due time. Nothing here
 * reads a clock: the caller passes each time in, so Add, Take and WaitMs must be given moments of
 * the same clock.
 */
#include "StatusReports.h"

#include <algorithm>
#include <optional>

#include "sms/Gsm0340.h"
#include "sms/SmsPdu.h"

namespace {

constexpr char FailedPrefix[] = "failed:";

uint8_t SwappedDecimal(int Value)
{
    // The low digit goes into the high half: 26 gives 6 << 4 | 2, which is 0x62.
    return static_cast<uint8_t>((Value % 10) << 4 | (Value / 10) % 10);
}

// Seven octets of a time stamp in zone 0: 26 12 25 20 19 54 gives 62 21 52 02 91 45 00.
void AppendTimeStamp(std::vector<uint8_t>& Out, std::time_t Now)
{
    std::tm t{};
    gmtime_r(&Now, &t);
    // tm_year counts from 1900 and tm_mon from 0, so 2026 is held as 126 and gives 26, and
    // December is held as 11 and gives 12.
    for (int field : {t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec})
        Out.push_back(SwappedDecimal(field));
    Out.push_back(0x00);
}

} // namespace

bool ReportStatusOf(const std::string& Reports, int& Status)
{
    if (Reports == "none" || Reports == "delivered") {
        Status = Reports == "none" ? -1 : 0;
        return true;
    }
    if (!Reports.starts_with(FailedPrefix))
        return false;
    try {
        size_t used = 0;
        const std::string value = Reports.substr(sizeof FailedPrefix - 1);
        // Base 0 also takes "0x46" as hex and a leading 0 as octal, so "010" gives 8. Text without
        // a number throws; trailing text, as in "70x", leaves used short of the size.
        Status = std::stoi(value, &used, 0);
        return used == value.size() && Status >= 0 && Status <= 255;
    } catch (const std::exception&) {
        return false;
    }
}

// submit: centre field | first octet | TP-MR | TP-DA ...
std::string StatusReportUnit(const std::string& SubmitHex, int Reference, uint8_t Status, std::time_t Now)
{
    const TResult<std::vector<uint8_t>, TDecodeError> read = HexToOctets(SubmitHex);
    if (!read)
        return {};
    const std::vector<uint8_t>& submit = read.Value();
    // With a centre field of L octets after its length, the recipient's length octet is at index L
    // + 3, so at least L + 4 octets are needed before it can be read.
    if (submit.empty() || submit.size() < size_t{submit[0]} + 4)
        return {};
    const size_t first = size_t{submit[0]} + 1;
    if ((submit[first] & Gsm0340::SrrRequested) == 0)
        return {};
    const size_t address = first + 2;
    const size_t addressEnd = address + 1 + static_cast<size_t>(AddressOctets(submit[address]));
    if (submit.size() < addressEnd)
        return {};
    std::vector<uint8_t> report{0x00, Gsm0340::MtiStatusReport, static_cast<uint8_t>(Reference)};
    // The recipient is copied with its length octet, unchanged, since submit and report write an
    // address the same way.
    report.insert(report.end(), submit.begin() + static_cast<long>(address), submit.begin() + static_cast<long>(addressEnd));
    AppendTimeStamp(report, Now);
    AppendTimeStamp(report, Now);
    report.push_back(Status);
    return OctetsToHex(report);
}

void TDueReports::Add(int64_t DueMs, std::string Hex)
{
    Waiting.emplace_back(DueMs, std::move(Hex));
}

std::vector<std::string> TDueReports::Take(int64_t NowMs)
{
    std::vector<std::string> due;
    // Stops at the first report not yet due, so one added later with an earlier DueMs waits behind
    // it.
    while (!Waiting.empty() && Waiting.front().first <= NowMs) {
        due.push_back(std::move(Waiting.front().second));
        Waiting.erase(Waiting.begin());
    }
    return due;
}

int TDueReports::WaitMs(int64_t NowMs, int LongestMs) const
{
    if (Waiting.empty())
        return LongestMs;
    // Clamped before narrowing to int: with LongestMs 100, a report due in 40 ms gives 40, one due
    // in 5 s gives 100 and an overdue one gives 0.
    return static_cast<int>(std::clamp<int64_t>(Waiting.front().first - NowMs, 0, LongestMs));
}
