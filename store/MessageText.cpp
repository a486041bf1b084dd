/*
 * Renders stored messages as text for the command line, either as one tab-separated line or as a
 * block of "name: value" lines followed by the parts and attempts. Free text passes through
 * Escaped, so that a line break inside a message or a phone's reply cannot split a line of output.
 * Times go through UtcText, and a time that is absent shows as "-".
 */
#include "store/MessageText.h"

#include <cstdio>

#include "platform/Clock.h"
#include "sms/StatusReport.h"

namespace {

// Backslashes are left as they are, so the result is for reading and cannot be reversed: a typed
// "\n" and a real line feed look the same. Working byte by byte is fine for UTF-8, whose
// multi-byte characters contain no bytes in the ASCII range.
std::string Escaped(const std::string& Text)
{
    std::string out;
    for (const char c : Text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string OptionalTime(const std::optional<int64_t>& EpochMs) { return EpochMs ? UtcText(*EpochMs) : "-"; }

std::string YesNo(bool Value) { return Value ? "yes" : "no"; }

// ", delivery: delivered (received by the recipient), reported <moment>", or nothing before
// the part's first report.
std::string DeliveryText(const TPartRecord& Part)
{
    // Both are needed below: the delivery gives the word, the report its status and time.
    if (!Part.Delivery || !Part.Report)
        return "";
    return std::string(", delivery: ") + PartDeliveryName(*Part.Delivery) + " (" +
           ReportStatusText(static_cast<uint8_t>(Part.Report->Status)) + "), reported " +
           UtcText(Part.Report->ReceivedMs);
}

std::string PartLine(const TPartRecord& Part)
{
    // The phone's reply comes last because it is free text and may itself contain commas.
    return "part " + std::to_string(Part.PartNo) + "/" + std::to_string(Part.PartCount) + ": " +
           PartStateName(Part.State) + ", route " + std::to_string(Part.Route) + ", reference " +
           (Part.Reference ? std::to_string(*Part.Reference) : "-") + ", at " + UtcText(Part.UpdatedMs) +
           DeliveryText(Part) + ", phone: " + Escaped(Part.PhoneReply) + "\n";
}

std::string AttemptLine(const TAttemptRecord& Attempt)
{
    // An attempt still open and one that worked both lack an error; the end time, "-" while open,
    // tells them apart.
    return "attempt " + std::to_string(Attempt.AttemptNo) + ": route " + std::to_string(Attempt.Route) +
           ", started " + UtcText(Attempt.StartedMs) + ", ended " + OptionalTime(Attempt.EndedMs) +
           (Attempt.Error.empty() ? "" : ", error: " + Escaped(Attempt.Error)) + "\n";
}

} // namespace

std::string UtcText(int64_t EpochMs)
{
    const TLocalTime t = ToUtcTime(EpochMs);
    char text[32];
    // Milliseconds are dropped, so two moments within the same second read alike.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02dZ", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second);
    return text;
}

std::string MessageLine(const TStoredMessage& Message)
{
    // The text is the last column and has its tabs escaped, so splitting the line at tabs keeps
    // the columns in place.
    return std::to_string(Message.Id) + "\t" + MessageStateName(Message.State) + "\t" + Message.Number + "\t" +
           UtcText(Message.CreatedMs) + "\t" + std::to_string(Message.Route) + "\t" +
           std::to_string(Message.PartCount) + "\t" + Escaped(Message.Text);
}

std::string MessageDetailText(const TMessageDetail& Detail)
{
    const TStoredMessage& m = Detail.Message;
    std::string text = "id: " + std::to_string(m.Id) + "\n";
    text += std::string("direction: ") + (m.Outgoing ? "outgoing" : "received") + "\n";
    text += "number: " + m.Number + "\n";
    text += std::string("state: ") + MessageStateName(m.State) + "\n";
    text += "text: " + Escaped(m.Text) + "\n";
    text += "priority: " + std::to_string(m.Priority) + "\n";
    text += "report: " + YesNo(m.Report) + "\n";
    text += "created: " + UtcText(m.CreatedMs) + "\n";
    // Only a received message can have a centre time, so an outgoing one gets no such line.
    if (!m.Outgoing)
        text += "centre time: " + OptionalTime(m.CentreMs) + "\n";
    text += "updated: " + UtcText(m.UpdatedMs) + "\n";
    text += "valid until: " + OptionalTime(m.ValidUntilMs) + "\n";
    text += "route: " + std::to_string(m.Route) + "\n";
    text += "parts: " + std::to_string(m.PartCount) + "\n";
    text += "attempts: " + std::to_string(m.Attempts) + "\n";
    text += "resumed: " + YesNo(m.Resumed) + "\n";
    text += "last error: " + Escaped(m.LastError) + "\n";
    for (const TPartRecord& part : Detail.Parts)
        text += PartLine(part);
    for (const TAttemptRecord& attempt : Detail.Attempts)
        text += AttemptLine(attempt);
    return text;
}
