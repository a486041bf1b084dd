/*
 * Builds the JSON of outgoing messages from store records. The detail is the summary with two
 * arrays added, so a field added to the summary shows up in both. Small helpers turn absent values
 * into null, which keeps every key present whatever the message has been through.
 */
#include "api/MessageJson.h"

#include "sms/StatusReport.h"
#include "store/MomentText.h"

namespace {

using nlohmann::json;

json OrNull(const std::optional<int64_t>& Moment) { return Moment ? json(MomentText(*Moment)) : json(nullptr); }

// Route numbers start at 1, so 0 becomes null and is not taken for a route.
json RouteOrNull(int Route) { return Route > 0 ? json(Route) : json(nullptr); }

// What the part's status reports said; null before the first.
json DeliveryJson(const TPartRecord& Part)
{
    // Both the delivery state and the report behind it are needed, since the object mixes the two;
    // with either missing the whole value is null.
    if (!Part.Delivery || !Part.Report)
        return nullptr;
    const TReportRecord& report = *Part.Report;
    return {{"state", PartDeliveryName(*Part.Delivery)},
            {"status", report.Status},
            {"status_text", ReportStatusText(static_cast<uint8_t>(report.Status))},
            {"centre_time", OrNull(report.CentreMs)},
            {"discharge_time", OrNull(report.DischargeMs)},
            {"reported", MomentText(report.ReceivedMs)}};
}

json PartJson(const TPartRecord& Part)
{
    return {{"part", Part.PartNo},
            {"part_count", Part.PartCount},
            {"reference", Part.Reference ? json(*Part.Reference) : json(nullptr)},
            {"state", PartStateName(Part.State)},
            {"route", RouteOrNull(Part.Route)},
            {"phone_reply", Part.PhoneReply},
            {"phone_ref", Part.PhoneRef ? json(*Part.PhoneRef) : json(nullptr)},
            {"delivery", DeliveryJson(Part)},
            {"updated", MomentText(Part.UpdatedMs)}};
}

json AttemptJson(const TAttemptRecord& Attempt)
{
    return {{"attempt", Attempt.AttemptNo},
            {"route", RouteOrNull(Attempt.Route)},
            {"started", MomentText(Attempt.StartedMs)},
            {"ended", OrNull(Attempt.EndedMs)},
            {"error", Attempt.Error}};
}

} // namespace

json MessageSummaryJson(const TStoredMessage& Message)
{
    return {{"id", Message.Id},
            {"to", Message.Number},
            {"text", Message.Text},
            {"state", MessageStateName(Message.State)},
            {"priority", Message.Priority},
            {"report", Message.Report},
            {"client_ref", Message.ClientRef.empty() ? json(nullptr) : json(Message.ClientRef)},
            {"created", MomentText(Message.CreatedMs)},
            {"updated", MomentText(Message.UpdatedMs)},
            {"valid_until", OrNull(Message.ValidUntilMs)},
            {"route", RouteOrNull(Message.Route)},
            {"part_count", Message.PartCount},
            {"attempt_count", Message.Attempts},
            {"resumed", Message.Resumed},
            {"last_error", Message.LastError}};
}

json MessageDetailJson(const TMessageDetail& Detail)
{
    json message = MessageSummaryJson(Detail.Message);
    // Set before the loop so that a message without parts has an empty array and not a missing
    // key. The attempts below follow the same rule.
    message["parts"] = json::array();
    for (const TPartRecord& part : Detail.Parts)
        message["parts"].push_back(PartJson(part));
    message["attempts"] = json::array();
    for (const TAttemptRecord& attempt : Detail.Attempts)
        message["attempts"].push_back(AttemptJson(attempt));
    return message;
}
