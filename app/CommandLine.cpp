/*
 * Turns the words after the program name into a TCommandLine and builds the words for a restart.
 * ParseCommandLine goes from left to right: --home, --headless and /restart set fields and let it
 * go on, while a command word, --help, --version or an error ends it at once. Words after a
 * command are handed on unjudged, so their mistakes are left to the tool that reads them.
 */
#include "app/CommandLine.h"

#include <optional>

namespace {

constexpr const char* HomeOption = "--home";
constexpr const char* HeadlessOption = "--headless";
constexpr const char* RestartWord = "/restart";
constexpr const char* ConfigWord = "config";

// The queue or token command a word names.
std::optional<TCommand> QueueCommand(const std::string& Word)
{
    // The spelling comes from CommandName, so a change there changes what is accepted here. "run"
    // is not among these commands, so typing it is a usage error.
    for (const TCommand command : {TCommand::Send, TCommand::Messages, TCommand::Message, TCommand::Token})
        if (Word == CommandName(command))
            return command;
    return std::nullopt;
}

TCommandLine UsageError(std::string Error)
{
    // Starts from a fresh line, so a --home or --headless read before the mistake is dropped.
    TCommandLine line;
    line.Command = TCommand::UsageError;
    line.Error = std::move(Error);
    return line;
}

} // namespace

const char* CommandName(TCommand Command)
{
    switch (Command) {
    case TCommand::RunGateway:
        return "run";
    case TCommand::Config:
        return "config";
    case TCommand::Send:
        return "send";
    case TCommand::Messages:
        return "messages";
    case TCommand::Message:
        return "message";
    case TCommand::Token:
        return "token";
    case TCommand::Help:
        return "help";
    case TCommand::Version:
        return "version";
    case TCommand::UsageError:
        return "usage error";
    }
    // Reached only by a value outside the enumeration, as the switch covers its members.
    return "?";
}

// The header's extern declaration gives this constant external linkage; without it, a const at
// namespace scope would be local to this file.
const char* const UsageText =
    "Usage: qarn [--home DIR] [--headless] [/restart]\n"
    "       qarn [--home DIR] config list [--all] | get NAME | set [--force] [--] NAME VALUE\n"
    "       qarn [--home DIR] send [--priority N] [--report] [--valid-for SECONDS] [--] NUMBER TEXT\n"
    "       qarn [--home DIR] messages [--state S] [--limit N]\n"
    "       qarn [--home DIR] message ID\n"
    "       qarn [--home DIR] token add NAME [--rate N/min] | token list | token remove NAME\n"
    "       qarn --version | --help\n"
    "\n"
    "  --home DIR   program directory holding qarn.cfg and the Data, Log and Msg directories\n"
    "               (default: the directory of the executable)\n"
    "  --headless   run without the tray and window; events go to standard output\n"
    "  /restart     wait 5 seconds before starting (used when the gateway restarts itself)\n"
    "  config       list, read or write the settings in qarn.cfg\n"
    "  send         queue a message in the message store and print its id\n"
    "  messages     list the stored messages, newest first\n"
    "  message      show one stored message with its parts and attempts\n"
    "  token        add (printed once), list or remove the tokens of the HTTP API\n"
    "\n"
    "Signals: SIGTERM or SIGINT ends the gateway; SIGHUP restarts it with the stored settings.\n"
    "Exit status: 0 done, 1 not found, refused or unreadable, 2 usage error.\n";

TCommandLine ParseCommandLine(const std::vector<std::string>& Args)
{
    TCommandLine line;
    for (size_t i = 0; i < Args.size(); ++i) {
        const std::string& word = Args[i];
        if (word == HomeOption) {
            // The next word is taken whatever it looks like: "--home --headless" names a directory
            // "--headless". If --home is repeated, the last one wins.
            if (i + 1 == Args.size())
                return UsageError("option '--home' needs a directory");
            line.Home = Args[++i];
        } else if (word == HeadlessOption) {
            line.Headless = true;
        } else if (word == RestartWord) {
            line.Restarted = true;
        } else if (word == "--help") {
            // Later words are not looked at, but an unknown option before --help has already ended
            // the parse with an error.
            line.Command = TCommand::Help;
            return line;
        } else if (word == "--version") {
            line.Command = TCommand::Version;
            return line;
        } else if (word == ConfigWord) {
            // The settings tool judges its own words, a further --home among them.
            line.Command = TCommand::Config;
            line.ConfigWords.assign(Args.begin() + static_cast<std::ptrdiff_t>(i) + 1, Args.end());
            return line;
        } else if (const std::optional<TCommand> queue = QueueCommand(word)) {
            line.Command = *queue;
            // Global options must stand before the command: in "send --headless" the option lands
            // in QueueWords and Headless stays false. A command without further words gives an
            // empty list.
            line.QueueWords.assign(Args.begin() + static_cast<std::ptrdiff_t>(i) + 1, Args.end());
            return line;
        } else if (!word.empty() && word[0] == '-') {
            return UsageError("unknown option '" + word + "'");
        } else {
            // An empty word ends here too and is shown as ''.
            return UsageError("unexpected argument '" + word + "'");
        }
    }
    // No command word was met, so Command is still RunGateway; an empty Args gives the same.
    return line;
}

std::vector<std::string> RestartArguments(const std::string& ProgramName, const TCommandLine& Line)
{
    // The program name comes first, as in argv, though ParseCommandLine expects the words without
    // it.
    std::vector<std::string> args{ProgramName};
    if (!Line.Home.empty()) {
        args.push_back(HomeOption);
        args.push_back(Line.Home);
    }
    if (Line.Headless)
        args.push_back(HeadlessOption);
    // Added once whatever Line.Restarted says, so repeated restarts do not pile up the word.
    args.push_back(RestartWord);
    return args;
}
