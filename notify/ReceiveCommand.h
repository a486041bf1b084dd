#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChildProcess.h"
#include "store/MessageRecords.h"

// The receive command: a program the gateway runs once per received message.

// The setting's words, split at blanks (spaces and tabs): no shell, no quoting; the first is the program.
std::vector<std::string> CommandWords(std::string_view Setting);

// How Words runs for the received message Detail: its JSON (as a webhook carries it) on
// standard input, and QARN_FROM, QARN_TEXT, QARN_ID, QARN_ROUTE, QARN_TIME in the environment.
TChildRun ReceiveCommandRun(const std::vector<std::string>& Words, const TMessageDetail& Detail, int TimeLimitMs);

// The event text of how it ended, in UTF-8, its first output lines after a colon:
// "Receive command for message 12 ended with status 0: stored".
std::string ReceiveCommandOutcome(int64_t MessageId, const TChildResult& Result, int TimeLimitMs);
