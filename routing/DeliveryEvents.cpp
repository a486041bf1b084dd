#include "routing/DeliveryEvents.h"

#include "events/ReportEvent.h"
#include "sms/StatusReport.h"

namespace {

std::string StatusWords(const TReportRecord& Report) { return ReportStatusText(static_cast<uint8_t>(Report.Status)); }

std::string ChangeText(const TDeliveryChange& Change)
{
    const TReportRecord& report = Change.Report;
    if (!Change.Delivery)
        return "Delivery report on route " + std::to_string(report.Route) + " for reference " +
               std::to_string(report.Reference) + " to phone " + report.Recipient +
               " matches no SMS message: " + StatusWords(report);
    const std::string part = "Delivery report for SMS message " + std::to_string(report.MessageId) + " to phone " +
                             Change.Number + ", sms part " + std::to_string(report.PartNo) + " of " +
                             std::to_string(Change.PartCount);
    if (!Change.Moved)
        return part + " already " + PartDeliveryName(*Change.Delivery) + ": " + StatusWords(report);
    return part + ": " + PartDeliveryName(*Change.Delivery) + " (" + StatusWords(report) + ")";
}

} // namespace

void ReportDeliveryChange(const TDeliveryChange& Change)
{
    ReportEvent(KindDelivery, ChangeText(Change));
    if (Change.Settled)
        ReportSettled(*Change.Settled);
}

void ReportSettled(const TSettledMessage& Settled)
{
    std::string text = "SMS message " + std::to_string(Settled.Id) + " to phone " + Settled.Number + " " +
                       MessageStateName(Settled.State);
    if (!Settled.Reason.empty())
        text += ": " + Settled.Reason;
    ReportEvent(KindDelivery, text);
}
