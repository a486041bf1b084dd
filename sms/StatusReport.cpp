#include "sms/StatusReport.h"

#include <array>

#include "sms/Gsm0340.h"
#include "sms/OctetReader.h"
#include "sms/SmsPdu.h"

namespace {

// The named values of 9.2.3.15, by their status octet.
struct TStatusWords {
    uint8_t Status;
    const char* Text;
};
// Searched from the front, so the order of entries carries no meaning; a value without an entry
// gets its text from its class.
constexpr std::array StatusWords{
    TStatusWords{0x00, "received by the recipient"},
    TStatusWords{0x01, "forwarded to the recipient, delivery not confirmed"},
    TStatusWords{0x02, "replaced by the centre"},
    TStatusWords{0x20, "congestion, still trying"},
    TStatusWords{0x21, "recipient busy, still trying"},
    TStatusWords{0x22, "no response from the recipient, still trying"},
    TStatusWords{0x23, "service rejected, still trying"},
    TStatusWords{0x24, "quality of service not available, still trying"},
    TStatusWords{0x25, "error in the recipient, still trying"},
    TStatusWords{0x40, "remote procedure error"},
    TStatusWords{0x41, "incompatible destination"},
    TStatusWords{0x42, "connection rejected by the recipient"},
    TStatusWords{0x43, "not obtainable"},
    TStatusWords{0x44, "quality of service not available"},
    TStatusWords{0x45, "no interworking available"},
    TStatusWords{0x46, "validity period expired"},
    TStatusWords{0x47, "deleted by the sender"},
    TStatusWords{0x48, "deleted by the centre's administration"},
    TStatusWords{0x49, "message does not exist"},
    TStatusWords{0x60, "congestion, the centre gave up"},
    TStatusWords{0x61, "recipient busy, the centre gave up"},
    TStatusWords{0x62, "no response from the recipient, the centre gave up"},
    TStatusWords{0x63, "service rejected, the centre gave up"},
    TStatusWords{0x64, "quality of service not available, the centre gave up"},
    TStatusWords{0x65, "error in the recipient, the centre gave up"},
};

// Within each class, values from 0x10 past its start are the centre's own.
constexpr uint8_t CentreSpecificFrom = 0x10;

std::string Hex(uint8_t Octet)
{
    return OctetsToHex(std::span<const uint8_t>(&Octet, 1));
}

} // namespace

const char* ReportOutcomeName(TReportOutcome Outcome)
{
    switch (Outcome) {
    case TReportOutcome::Delivered: return "delivered";
    case TReportOutcome::Pending: return "pending";
    case TReportOutcome::Failed: return "failed";
    }
    return "?";
}

TReportOutcome ReportOutcomeOf(uint8_t Status)
{
    // Settles reserved values before the class bits are looked at, so those bits cannot affect
    // their outcome.
    if (Status >= Gsm0340::StatusReservedFrom)
        return TReportOutcome::Failed;
    switch (Status & Gsm0340::StatusClassMask) {
    case Gsm0340::StatusCompleted: return TReportOutcome::Delivered;
    case Gsm0340::StatusTrying: return TReportOutcome::Pending;
    }
    return TReportOutcome::Failed;
}

std::string ReportStatusText(uint8_t Status)
{
    for (const TStatusWords& words : StatusWords)
        if (words.Status == Status)
            return words.Text;
    const std::string code = " (" + Hex(Status) + ")";
    if (Status >= Gsm0340::StatusReservedFrom)
        return "reserved status, read as service rejected" + code;
    // The low five bits give the place within a class of 32 values: 0x31 gives 0x11, so
    // centre-specific; 0x26 gives 0x06, so reserved.
    const bool centres = (Status & 0x1F) >= CentreSpecificFrom;
    const char* kind = centres ? "centre-specific " : "reserved ";
    switch (ReportOutcomeOf(Status)) {
    case TReportOutcome::Delivered: return std::string(kind) + "completion" + code;
    case TReportOutcome::Pending: return std::string(kind) + "temporary error, still trying" + code;
    case TReportOutcome::Failed: break;
    }
    // Failed covers two classes, so the class bits are read again to tell them apart.
    const bool gaveUp = (Status & Gsm0340::StatusClassMask) == Gsm0340::StatusGaveUp;
    return std::string(kind) + (gaveUp ? "temporary error, the centre gave up" : "permanent error") + code;
}

bool IsStatusReportPdu(std::span<const uint8_t> Pdu)
{
    // The first octet counts the centre field after it, so the message type sits at Pdu[0] + 1: a
    // count of 7 puts it at index 8 and needs at least 9 octets.
    if (Pdu.empty() || Pdu.size() <= size_t{Pdu[0]} + 1)
        return false;
    return (Pdu[size_t{Pdu[0]} + 1] & Gsm0340::MtiMask) == Gsm0340::MtiStatusReport;
}

// centre field | first octet | TP-MR | TP-RA (digits, type, digit octets) | TP-SCTS (7) | TP-DT (7) | TP-ST
TResult<TStatusReport, TDecodeError> ParseStatusReportPdu(std::span<const uint8_t> Pdu)
{
    using F = TPduField;
    TOctetReader reader(Pdu);
    const uint8_t centreOctets = reader.Octet(F::SmscAddress);
    reader.Take(centreOctets, F::SmscAddress);
    const uint8_t first = reader.Octet(F::FirstOctet);
    QARN_TRY(reader.Result());
    if ((first & Gsm0340::MtiMask) != Gsm0340::MtiStatusReport)
        return TDecodeError{F::FirstOctet, TDecodeFault::WrongType};

    TStatusReport report;
    report.Reference = reader.Octet(F::MessageReference);
    const std::span<const uint8_t> address = reader.Rest();
    const uint8_t digits = reader.Octet(F::RecipientAddress);
    reader.Take(static_cast<size_t>(AddressOctets(digits)), F::RecipientAddress);
    const std::span<const uint8_t> centre = reader.Take(Gsm0340::TimeStampOctets, F::CentreTime);
    const std::span<const uint8_t> discharge = reader.Take(Gsm0340::TimeStampOctets, F::DischargeTime);
    report.Status = reader.Octet(F::Status);
    QARN_TRY(reader.Result());
    report.Recipient = DecodeAddress(address);
    report.CentreTime = DecodeTimeStamp(centre.first<6>());
    report.CentreZone = DecodeTimeZone(centre[6]);
    report.DischargeTime = DecodeTimeStamp(discharge.first<6>());
    report.DischargeZone = DecodeTimeZone(discharge[6]);
    return report;
}

TResult<TStatusReport, TDecodeError> DecodeHexReport(std::string_view Hex)
{
    const TResult<std::vector<uint8_t>, TDecodeError> octets = HexToOctets(Hex);
    if (!octets)
        return octets.Error();
    return ParseStatusReportPdu(octets.Value());
}
