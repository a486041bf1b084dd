#pragma once
#include <optional>
#include <string>
#include <vector>

#include "store/MessageRecords.h"

// How status reports move parts and messages. A report is matched, in the store, to the
// most recent part of a message that asked for reports, submitted on the report's route
// with its reference as the phone's reference and to its recipient (NumberDigits), no
// longer than the report window before the report came; a report that came before its
// part's reference was recorded is matched when it is.

// The one form numbers are compared in: the digits, without a leading "+".
std::string NumberDigits(const std::string& Number);

// A part's delivery by the status of its report.
TPartDelivery DeliveryOfStatus(int Status);

// Whether a part whose delivery is Current takes a newer report: a final one stays.
bool TakesReport(const std::optional<TPartDelivery>& Current);

// What its parts' deliveries make of Message: a sent message is undelivered once any part
// is, delivered once all its parts are; none while it waits, and for other states.
std::optional<TSettledMessage> SettledBy(const TStoredMessage& Message, const std::vector<TPartRecord>& Parts);
// The same of a message as loaded; none when there was none.
std::optional<TSettledMessage> SettledBy(const std::optional<TMessageDetail>& Detail);

// Whether recording Part looks for the unmatched reports that came for it: a part submitted
// with its phone's reference.
bool TakesEarlyReports(const TPartRecord& Part);

// Reports, each matched to Part.
std::vector<TReportRecord> MatchedTo(std::vector<TReportRecord> Reports, const TPartRecord& Part);

// What Report, matched to its part of Detail (the message as stored), does: the change, and
// Detail's part updated as the store is to write it.
TDeliveryChange ReportOnPart(TMessageDetail& Detail, const TReportRecord& Report);
