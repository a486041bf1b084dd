#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Result.h"
#include "sms/DecodeError.h"

// SMS-STATUS-REPORT units (GSM 03.40 9.2.2.3): what the centre says became of a submit that
// asked for a report. Pure functions.

// What a report's status means for its part.
enum class TReportOutcome {
    Delivered, // the transaction completed (0x00..0x1F)
    Pending,   // a temporary error, and the centre still tries (0x20..0x3F)
    Failed,    // a permanent error, or a temporary one the centre gave up on (0x40..0xFF)
};
const char* ReportOutcomeName(TReportOutcome Outcome);

// 0x00 gives Delivered, 0x21 Pending, 0x46 and 0x62 Failed; reserved values (0x80 and up)
// count as "service rejected" (0x63), as receivers are to read them.
TReportOutcome ReportOutcomeOf(uint8_t Status);

// The status in words: 0x00 "received by the recipient", 0x46 "validity period expired";
// reserved and centre-specific values say so with their class.
std::string ReportStatusText(uint8_t Status);

struct TStatusReport {
    int Reference = 0;             // TP-MR of the submit it reports on
    std::string Recipient;         // TP-RA: "+79101234567"
    std::string CentreTime;        // TP-SCTS, "25.12.2026 20:19:54", when the centre took the submit
    std::string CentreZone;        // its zone in whole hours, "-3" when behind
    std::string DischargeTime;     // TP-DT: when the outcome came about, same form
    std::string DischargeZone;
    uint8_t Status = 0;            // TP-ST
};

// Whether Pdu (SMS-centre field first) is a status report, by its message type.
bool IsStatusReportPdu(std::span<const uint8_t> Pdu);

// Reads a whole unit, SMS-centre field first; refused when it is no status report (FirstOctet,
// WrongType) or a field runs past its end. Octets after the status (parameter indicator and
// on) are not read.
TResult<TStatusReport, TDecodeError> ParseStatusReportPdu(std::span<const uint8_t> Pdu);

// The report of a unit's hex text as a phone hands it over (HexToOctets, then
// ParseStatusReportPdu).
TResult<TStatusReport, TDecodeError> DecodeHexReport(std::string_view Hex);
