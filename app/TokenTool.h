#pragma once
#include <ostream>
#include <string>
#include <vector>

// The API tokens of the home's qarn.cfg:
//   qarn [--home DIR] token add NAME [--rate N/min]   prints the new token, the only time it is shown
//   qarn [--home DIR] token list                      one line per token: NAME, then its rate
//   qarn [--home DIR] token remove NAME
// Exit status 0 done, 1 refused (a name taken or unknown) or unwritable, 2 usage error.

enum class TTokenAction { Add, List, Remove };
const char* TokenActionName(TTokenAction Action);

// Runs the words after "token" on HomeDir (ending with "/") and returns the exit status.
int RunTokenTool(const std::string& HomeDir, const std::vector<std::string>& Words, std::ostream& Out,
                 std::ostream& Err);
