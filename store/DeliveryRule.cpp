/*
 * Decides how status reports change the delivery state of a message's parts and when the message
 * as a whole is settled. ReportOnPart applies one report to the loaded detail: TakesReport decides
 * whether the part may still change, DeliveryOfStatus translates the status, and SettledBy then
 * judges the message from the updated parts. Nothing is stored here; the outcome is returned as a
 * TDeliveryChange.
 */
#include "store/DeliveryRule.h"

#include <algorithm>

#include "sms/StatusReport.h"

// Removes one leading '+' and nothing else, so "+123" and "123" both give "123".
std::string NumberDigits(const std::string& Number) { return Number.starts_with('+') ? Number.substr(1) : Number; }

TPartDelivery DeliveryOfStatus(int Status)
{
    switch (ReportOutcomeOf(static_cast<uint8_t>(Status))) {
    case TReportOutcome::Delivered: return TPartDelivery::Delivered;
    case TReportOutcome::Pending: return TPartDelivery::Pending;
    case TReportOutcome::Failed: return TPartDelivery::Undelivered;
    }
    return TPartDelivery::Pending;
}

bool TakesReport(const std::optional<TPartDelivery>& Current)
{
    // Delivered and Undelivered are final: a later report cannot overwrite them.
    return !Current || *Current == TPartDelivery::Pending;
}

std::optional<TSettledMessage> SettledBy(const TStoredMessage& Message, const std::vector<TPartRecord>& Parts)
{
    if (Message.State != TMessageState::Sent)
        return std::nullopt;
    // One failed part settles the whole message, even while others are pending. The part must have
    // its report, since the status text is taken from it.
    const auto failed = std::ranges::find_if(Parts, [](const TPartRecord& Part) {
        return Part.Delivery == TPartDelivery::Undelivered && Part.Report;
    });
    if (failed != Parts.end())
        return TSettledMessage{Message.Id, Message.Number, TMessageState::Undelivered,
                               ReportStatusText(static_cast<uint8_t>(failed->Report->Status))};
    const auto delivered = std::ranges::count_if(
        Parts, [](const TPartRecord& Part) { return Part.Delivery == TPartDelivery::Delivered; });
    // Without the first test, a PartCount of 0 would settle as delivered with no parts at all.
    // With 3 parts, 2 delivered are not enough.
    if (Message.PartCount < 1 || delivered < Message.PartCount)
        return std::nullopt;
    return TSettledMessage{Message.Id, Message.Number, TMessageState::Delivered, {}};
}

std::optional<TSettledMessage> SettledBy(const std::optional<TMessageDetail>& Detail)
{
    return Detail ? SettledBy(Detail->Message, Detail->Parts) : std::nullopt;
}

bool TakesEarlyReports(const TPartRecord& Part)
{
    return Part.ReportsAsked && Part.State == TPartState::Submitted && Part.PhoneRef;
}

std::vector<TReportRecord> MatchedTo(std::vector<TReportRecord> Reports, const TPartRecord& Part)
{
    for (TReportRecord& report : Reports) {
        report.MessageId = Part.MessageId;
        report.PartNo = Part.PartNo;
    }
    return Reports;
}

TDeliveryChange ReportOnPart(TMessageDetail& Detail, const TReportRecord& Report)
{
    TDeliveryChange change{Report, Detail.Message.Number, Detail.Message.PartCount, std::nullopt, false, std::nullopt};
    const auto part = std::ranges::find_if(
        Detail.Parts, [&](const TPartRecord& Part) { return Part.PartNo == Report.PartNo; });
    // A report for an unknown part number changes nothing and returns with Moved false.
    if (part == Detail.Parts.end())
        return change;
    change.Moved = TakesReport(part->Delivery);
    if (change.Moved) {
        part->Delivery = DeliveryOfStatus(Report.Status);
        part->Report = Report;
    }
    change.Delivery = part->Delivery;
    // Must come after the part is updated, so that the report which completes the message also
    // settles it. Detail.Message itself is not changed.
    change.Settled = SettledBy(Detail.Message, Detail.Parts);
    return change;
}
