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
    const TResult<TStatusReport, TDecodeError> report = ParseStatusReportPdu(unit);
    if (report) {
        Require(IsStatusReportPdu(unit), "a report only from a status-report unit");
        Require(report.Value().Reference >= 0 && report.Value().Reference <= 255, "a reference of one octet");
        Require(!ReportStatusText(report.Value().Status).empty(), "every status has words");
    } else {
        const bool typed = !unit.empty() && unit.size() > size_t{unit[0]} + 1; // its first octet is there
        Require((report.Error().Fault == TDecodeFault::WrongType) == (typed && !IsStatusReportPdu(unit)),
                "refused as another type exactly when it is one");
    }
    return 0;
}
