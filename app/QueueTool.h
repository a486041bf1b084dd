#pragma once
#include <ostream>
#include <string>
#include <vector>

// The queue commands, on the store of the home's data directory:
//   qarn [--home DIR] send [--priority N] [--report] [--] NUMBER TEXT   prints the new id
//   qarn [--home DIR] messages [--state S] [--limit N]                  newest first
//   qarn [--home DIR] message ID                                        with parts and attempts
// Exit status 0 done, 1 refused, not found or the store failed, 2 usage error.

enum class TQueueAction { Send, Messages, Message };
const char* QueueActionName(TQueueAction Action);

// Runs Action with the words that follow its name and returns the exit status.
int RunQueueTool(TQueueAction Action, const std::string& HomeDir, const std::vector<std::string>& Words,
                 std::ostream& Out, std::ostream& Err);
