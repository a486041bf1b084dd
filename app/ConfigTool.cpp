/*
 * Reads, lists and writes the settings of the home's qarn.cfg from the command line. RunConfigTool
 * has ParseConfigArgs turn the arguments into a TConfigRequest, settles which home to use, and
 * refuses bad input before the settings file is opened. Only then does Run open the file and carry
 * out the action. Results go to Out and complaints to Err; usage errors return 2, other handled
 * failures 1.
 */
#include "app/ConfigTool.h"

#include <ostream>

#include "app/CheckDirectory.h"
#include "auth/Password.h"
#include "storage/SettingsKeys.h"
#include "platform/FileSystem.h"
#include "storage/SettingsFile.h"
#include "storage/StorageError.h"
#include "storage/TableRecord.h"
#include "store/postgres/PostgresUrl.h"

namespace {

constexpr int StatusDone = 0;
constexpr int StatusFailed = 1;
constexpr int StatusUsage = 2;

constexpr const char* HiddenPin = "(set)";

const char* const UsageText = "usage: qarn [--home DIR] config list | get [--] NAME | set [--] NAME VALUE\n";

// CR and LF inside a listed text are shown as \r and \n, so each setting stays on one line.
std::string OneLine(const std::string& Text)
{
    std::string out;
    for (const char c : Text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// Counts the operands alone; ParseConfigArgs adds one for the action word, so "set NAME VALUE"
// must come to 3 words.
size_t OperandCount(TConfigAction Action)
{
    switch (Action) {
    case TConfigAction::List:
        return 0;
    case TConfigAction::Get:
        return 1;
    case TConfigAction::Set:
        return 2;
    }
    return 0;
}

// Matches against ConfigActionName, so parsing and messages share one spelling. The match is
// exact: "List" gives nullopt. A new action must be added to the list in this loop, or its word
// stays unknown.
std::optional<TConfigAction> ActionOf(const std::string& Word)
{
    for (const TConfigAction action : {TConfigAction::List, TConfigAction::Get, TConfigAction::Set})
        if (Word == ConfigActionName(action))
            return action;
    return std::nullopt;
}

// A SIM's PIN never reaches the console: listed and got, it shows whether one is set.
std::string Shown(const std::string& Name, const std::string& Value)
{
    // A PostgreSQL URL can hold a password, so list and get print it only through MaskedUrl.
    if (Name == Settings::StoreUrl)
        return MaskedUrl(Value);
    if (!Settings::IsSimPinKey(Name))
        return Value;
    // An empty PIN stays empty in the output, which tells "none" apart from "(set)".
    return Value.empty() ? std::string() : std::string(HiddenPin);
}

int NotStored(const std::string& Name, const std::string& Path, std::ostream& Err)
{
    Err << "qarn: " << Name << " is not stored in " << Path << '\n';
    return StatusFailed;
}

int Run(const TConfigRequest& Request, const std::string& Path, std::ostream& Out, std::ostream& Err)
{
    TSettingsFile config(Path);
    // Begun for list and get as well as set, and held until Run returns, so the whole action falls
    // within one session.
    const TSettingsWriteSession session = config.BeginWrite();
    switch (Request.Action) {
    case TConfigAction::List:
        for (const TSetting& setting : config.ReadAll())
            Out << OneLine(setting.Name) << '=' << OneLine(Shown(setting.Name, setting.Value)) << '\n';
        return StatusDone;
    case TConfigAction::Get: {
        std::string value;
        if (!config.Lookup(Request.Name, value))
            return NotStored(Request.Name, Path, Err);
        // Unlike list, get prints line breaks in the value as they are, because nothing else
        // shares the output.
        Out << Shown(Request.Name, value) << '\n';
        return StatusDone;
    }
    case TConfigAction::Set: {
        // The one place the tool turns a given text into a stored setting; the administrator
        // password is stored as its hash.
        const std::optional<std::string> value =
            Request.Name == Settings::AdmPsw ? HashPassword(Request.Value) : Request.Value;
        // When hashing gives no value, WriteString is not reached and the failure is reported like
        // a failed write.
        if (!value || !config.WriteString(Request.Name, *value)) {
            Err << "qarn: cannot write " << Request.Name << " to " << Path << '\n';
            return StatusFailed;
        }
        return StatusDone;
    }
    }
    // Reached only by an Action outside the enum, since each case above returns.
    return StatusFailed;
}

} // namespace

const char* ConfigActionName(TConfigAction Action)
{
    switch (Action) {
    case TConfigAction::List:
        return "list";
    case TConfigAction::Get:
        return "get";
    case TConfigAction::Set:
        return "set";
    }
    return "?";
}

std::variant<TConfigRequest, std::string> ParseConfigArgs(const std::vector<std::string>& Args)
{
    TConfigRequest request;
    std::vector<std::string> words; // the action word and its operands
    bool options = true;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        // Once an operand follows the action word, options stay off for the rest. In "set Offset
        // -1" the words are already "set" and "Offset" when "-1" comes, so size 2 turns options
        // off and "-1" is kept as the value.
        options = options && words.size() <= 1;
        // An empty argument counts as a word, while a lone "-" goes on to be refused as an unknown
        // option.
        if (!options || arg.empty() || arg[0] != '-') {
            words.push_back(arg);
        } else if (arg == "--") {
            // Nothing is stored for "--" itself, and the flag is never turned on again, so "get --
            // --home" asks for a setting named "--home".
            options = false;
        } else if (arg == "--home" && i + 1 < Args.size()) {
            // Takes the next argument whatever it looks like, even one starting with "-". If
            // --home is given twice, the later one wins.
            request.HomeDir = Args[++i];
        } else if (arg == "--home") {
            return std::string("qarn: --home needs a directory");
        } else {
            return "qarn: unknown option " + arg;
        }
    }
    if (words.empty())
        return std::string("qarn: config needs list, get or set");
    const std::optional<TConfigAction> action = ActionOf(words[0]);
    if (!action)
        return "qarn: unknown config command " + words[0];
    // Checked before the operands are copied, so the request's Name and Value are filled exactly
    // when the action takes them.
    if (words.size() != OperandCount(*action) + 1)
        return std::string("qarn: config ") + ConfigActionName(*action) + ": wrong number of arguments";
    request.Action = *action;
    if (words.size() > 1)
        request.Name = words[1];
    if (words.size() > 2)
        request.Value = words[2];
    return request;
}

int RunConfigTool(const std::string& HomeDir, const std::vector<std::string>& Args, std::ostream& Out,
                  std::ostream& Err)
{
    const auto parsed = ParseConfigArgs(Args);
    if (const std::string* error = std::get_if<std::string>(&parsed)) {
        Err << *error << '\n' << UsageText;
        return StatusUsage;
    }
    const TConfigRequest& request = std::get<TConfigRequest>(parsed);
    // The slash must be there before the file name is appended: "/srv/q" has to become
    // "/srv/q/qarn.cfg".
    const std::string home = WithTrailingSlash(request.HomeDir.empty() ? HomeDir : request.HomeDir);
    const std::string path = home + "qarn.cfg";
    // The home must already exist; set does not make it either.
    if (!DirectoryExists(home)) {
        Err << "qarn: no directory " << home << '\n';
        return StatusFailed;
    }
    // An empty value passes, as that is how a PIN is removed. The test comes before Run, so a
    // refused PIN leaves the file untouched.
    if (request.Action == TConfigAction::Set && Settings::IsSimPinKey(request.Name) && !request.Value.empty() &&
        !Settings::IsSimPin(request.Value)) {
        Err << "qarn: " << request.Name << " takes 4 to 8 digits (or \"\" for none); " << path << " is unchanged\n";
        return StatusFailed;
    }
    if (request.Action == TConfigAction::Set && !(IsStorableText(request.Name) && IsStorableText(request.Value))) {
        Err << "qarn: a setting's name and value may not hold the bytes 0x00 to 0x03; " << path << " is unchanged\n";
        return StatusFailed;
    }
    // Reading a home that has no settings file yet does not create one.
    const bool missing = !FileExists(path) && !DirectoryExists(path);
    // With no file, list prints nothing and succeeds, while get fails for whatever name was asked.
    // A set goes on to Run. A directory at this path does not count as missing, so Run meets it
    // and reports the trouble.
    if (missing && request.Action == TConfigAction::List)
        return StatusDone;
    if (missing && request.Action == TConfigAction::Get)
        return NotStored(request.Name, path, Err);
    // Storage errors become one line on Err and status 1; exceptions of other types pass through
    // to the caller.
    try {
        return Run(request, path, Out, Err);
    } catch (const EStorageError& error) {
        Err << "qarn: " << path << ": " << error.Utf8Text() << '\n';
        return StatusFailed;
    }
}
