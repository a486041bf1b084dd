#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "store/EventRecords.h"
#include "store/MessageRecords.h"

// The JSON the gateway tells others about its messages: webhook bodies and the receive
// command's input.

// A received message: {"id", "from", "text", "route", "time", "received", "complete",
// "parts": [{"part", "of", "reference", "time"}]}: time is the centre's time stamp (of its
// first part; the moment recorded when none read), received the moment it was recorded;
// reference is null for a message of one unit, a part's time null when its stamp did not read.
nlohmann::json ReceivedMessageJson(const TMessageDetail& Detail);

// The body of Event's delivery: {"event", "delivery", "time", "message"}, the message being
// ReceivedMessageJson for message.received and, for message.status,
// {"id", "to", "state", "previous", "route", "error"} as the message stood at the change.
std::string EventBody(const TEventRecord& Event, const TMessageDetail& Message);

// JSON as text, invalid UTF-8 replaced rather than refused.
std::string JsonText(const nlohmann::json& Value);
