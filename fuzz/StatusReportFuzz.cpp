// Octets as a phone hands over a status report: a report or a refusal, never a crash or a read
// past the data, and a report only from a unit of that type.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "sms/StatusReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::span<const uint8_t> unit(Data, Size);
    if (const std::optional<TStatusReport> report = ParseStatusReportPdu(unit)) {
        Require(IsStatusReportPdu(unit), "a report only from a status-report unit");
        Require(report->Reference >= 0 && report->Reference <= 255, "a reference of one octet");
        Require(!ReportStatusText(report->Status).empty(), "every status has words");
    }
    return 0;
}
