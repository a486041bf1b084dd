#pragma once
#include <cstdint>
#include <string>

#include "store/MessageRecords.h"

// Messages of the store as plain UTF-8 text, for the command line.

// "2024-05-01 12:00:00Z".
std::string UtcText(int64_t EpochMs);

// One line, tab-separated: id, state, number, created, route, parts, text (CR, LF and tab
// shown as \r, \n and \t).
std::string MessageLine(const TStoredMessage& Message);

// "name: value" lines of the message, then one line per part and per attempt.
std::string MessageDetailText(const TMessageDetail& Detail);
