#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines a modem sends on its own, and the filter that keeps them out of replies.

enum class TUnsolicited {
    None,         // part of a reply
    NewMessage,   // "+CMTI: \"SM\",3"
    Registration, // "+CREG: 1" or "+CREG: 5,\"00C3\",\"1A2B\""; not the "+CREG?" answer "2,1,..."
    SignalLevel,  // "^RSSI: 17"
    Ring,         // "RING"
    StatusReport, // "+CDS: 25": the status report's unit follows on the next line
};
const char* UnsolicitedName(TUnsolicited Kind);

// What one line (without CR and LF) is.
TUnsolicited ClassifyLine(std::string_view Line);

// Between the port and the reply reader: holds each line until its CR and hands on the lines
// of the reply, CR included, dropping unsolicited ones with the empty line before each and
// the unit line after "+CDS:" (kept for TakeReportUnits), so the reader gets the bytes it
// would have got without them.
// Empty lines wait for the next line to be kept. Line feeds are dropped, as the reply reader
// drops them. A line that reaches the reader's limit without a CR goes on as it is.
class TUnsolicitedFilter {
public:
    // The bytes to hand on now: usually empty, or a whole line ending with CR.
    std::string Feed(uint8_t Byte);
    // The hex lines that followed "+CDS:" since the last call, in the order they came.
    std::vector<std::string> TakeReportUnits();

private:
    std::string Line;
    int HeldEmpty = 0;
    bool UnitLineNext = false;
    std::vector<std::string> ReportUnits;
};
