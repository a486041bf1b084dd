#pragma once
#include <nlohmann/json.hpp>

#include "store/MessageRecords.h"

// Outgoing messages as the API shows them. Moments are MomentText; a route of 0 (none yet)
// and a missing reference or validity are null.

// id, to, text, state, priority, report, client_ref, created, updated, valid_until, route,
// part_count, attempt_count, resumed, last_error.
nlohmann::json MessageSummaryJson(const TStoredMessage& Message);

// The summary with "parts" (part, part_count, reference, state, route, phone_reply,
// phone_ref, delivery: null or {state, status, status_text, centre_time, discharge_time,
// reported}, updated)
// and "attempts" (attempt, route, started, ended, error).
nlohmann::json MessageDetailJson(const TMessageDetail& Detail);
