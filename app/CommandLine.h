#pragma once
#include <string>
#include <vector>

// What the command line asks for:
//   qarn [--home DIR] [--headless] [/restart]                     run the gateway
//   qarn [--home DIR] config list | get NAME | set [--] NAME VALUE  read or write settings
//   qarn [--home DIR] send ... | messages ... | message ID          the message queue (QueueTool.h)
//   qarn [--home DIR] token add NAME [--rate N/min] | list | remove NAME   API tokens (TokenTool.h)
//   qarn --version | --help
// "--home DIR" is also accepted after "config". "/restart" counts only as a whole argument:
// "--home /srv/restart" is a directory, not a restart.
enum class TCommand {
    RunGateway,
    Config,
    Send,
    Messages,
    Message,
    Token,
    Help,
    Version,
    UsageError,
};

const char* CommandName(TCommand Command);

struct TCommandLine {
    TCommand Command = TCommand::RunGateway;
    std::string Home;      // as given; empty when --home was not given
    bool Headless = false;
    bool Restarted = false; // "/restart" was given: wait before anything else
    // The words after "config", as given, for the settings tool.
    std::vector<std::string> ConfigWords;
    // The words after "send", "messages", "message" or "token", for the queue and token commands.
    std::vector<std::string> QueueWords;
    std::string Error;      // why the line is a usage error
};

// Args are the words after the program name.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// The words a restarted image runs with: the same --home and --headless, then "/restart".
std::vector<std::string> RestartArguments(const std::string& ProgramName, const TCommandLine& Line);

// Printed by --help.
extern const char* const UsageText;
