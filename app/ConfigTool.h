#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// The settings tool: reads and writes the home's qarn.cfg through TSettingsFile.
//   qarn [--home DIR] config [--home DIR] list [--all [--man]]
//   qarn [--home DIR] config [--home DIR] get [--] NAME
//   qarn [--home DIR] config [--home DIR] set [--force] [--] NAME VALUE
// "--all" lists every known setting with its value or default; "--man" gives that table as
// the manual page's roff instead (no home is read). "set" refuses a name the program does not
// know, and a value that does not fit the setting's type, unless "--force".
// Exit status 0 done, 1 not stored / refused / unreadable, 2 usage error.

enum class TConfigAction { List, Get, Set };
const char* ConfigActionName(TConfigAction Action);

struct TConfigRequest {
    TConfigAction Action = TConfigAction::List;
    std::string HomeDir; // empty: the one the caller gave
    std::string Name;
    std::string Value;
    bool All = false;   // list: every known setting
    bool Manual = false; // list --all: as roff
    bool Force = false; // set: any name, any value
};

// Parses the arguments after "config". Options ("--home DIR", "--" ending the options) come
// before the action word or right after it; the first operand after the action word ends
// them, so "set Offset -1" stores "-1". Gives the request, or the text of a usage error.
std::variant<TConfigRequest, std::string> ParseConfigArgs(const std::vector<std::string>& Args);

// Runs the tool on HomeDir (a "--home" among Args replaces it) and returns the exit status.
int RunConfigTool(const std::string& HomeDir, const std::vector<std::string>& Args, std::ostream& Out,
                  std::ostream& Err);
