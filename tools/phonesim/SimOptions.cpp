#include "SimOptions.h"

#include <cctype>
#include <charconv>

namespace {

bool ParseCount(const std::string& Text, int& Value)
{
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && error == std::errc() && end == Text.data() + Text.size() && Value >= 0;
}

std::string Upper(std::string Text)
{
    for (char& c : Text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

} // namespace

std::string SimUsage()
{
    return "Usage: qarn-phonesim --link PATH [options]\n"
           "A GSM phone on a pseudo-terminal; PATH becomes a symbolic link to its device.\n"
           "\n"
           "  --link PATH          the link to make (replaced when present; removed at exit)\n"
           "  --mode MODE          siemens (AT commands, PDU mode; the default) or nokia\n"
           "  --inbox DIR          stored messages: each file holds one SMS-DELIVER unit in hex;\n"
           "                       listed by +CMGL=4, deleted by +CMGD=\n"
           "  --outbox FILE        each submitted unit is appended in hex, one per line\n"
           "  --baud N             pace the line as N baud would (10 bit times per byte, both ways)\n"
           "  --slow MS            wait MS milliseconds before every reply\n"
           "  --silent             read everything and never answer\n"
           "  --no-prompt          take a submitted unit without sending the \"> \" prompt\n"
           "  --submit-error       answer every submit with ERROR\n"
           "  --cms-error N        answer every submit with +CMS ERROR: N\n"
           "  --cms-error-submits K  with --cms-error: only the first K submits get the error\n"
           "  --answer CMD TEXT    answer command CMD (such as +CSQ or +CREG?) with the line TEXT\n"
           "                       and OK; TEXT \"\" gives a bare OK, TEXT ERROR or +CME ERROR: n or\n"
           "                       +CMS ERROR: n is sent alone; CMD +CMGS sets the answer to\n"
           "                       every submitted unit\n"
           "  --ignore CMD         read command CMD and never answer it\n"
           "  --no-ack             nokia: acknowledge no frame\n"
           "  --no-reply           nokia: acknowledge requests but answer none\n"
           "  --corrupt-checksums  nokia: send every frame with a wrong checksum\n"
           "  --help               this text\n"
           "\n"
           "In nokia mode --silent also leaves frames unacknowledged, --slow delays the answers\n"
           "(not the acknowledgements), and each outbox line is the destination, the user data\n"
           "in hex and the text in UTF-8, separated by blanks.\n"
           "\n"
           "It runs until SIGTERM or SIGINT.\n";
}

bool ParseSimOptions(int Argc, char** Argv, TSimOptions& Options, bool& Help, std::string& Error)
{
    Help = false;
    auto value = [&](int& i, std::string& Out) {
        if (i + 1 >= Argc) {
            Error = std::string(Argv[i]) + " needs a value";
            return false;
        }
        Out = Argv[++i];
        return true;
    };
    auto count = [&](int& i, int& Out) {
        std::string text;
        if (!value(i, text))
            return false;
        if (!ParseCount(text, Out)) {
            Error = std::string(Argv[i - 1]) + " needs a number, not " + text;
            return false;
        }
        return true;
    };
    for (int i = 1; i < Argc; ++i) {
        const std::string option = Argv[i];
        bool ok = true;
        if (option == "--help") {
            Help = true;
            return true;
        } else if (option == "--link") {
            ok = value(i, Options.Link);
        } else if (option == "--mode") {
            ok = value(i, Options.Mode);
        } else if (option == "--inbox") {
            ok = value(i, Options.Inbox);
        } else if (option == "--outbox") {
            ok = value(i, Options.Outbox);
        } else if (option == "--baud") {
            ok = count(i, Options.Baud);
        } else if (option == "--slow") {
            ok = count(i, Options.SlowMs);
        } else if (option == "--cms-error") {
            ok = count(i, Options.CmsError);
        } else if (option == "--cms-error-submits") {
            ok = count(i, Options.CmsErrorSubmits);
        } else if (option == "--silent") {
            Options.Silent = true;
        } else if (option == "--no-prompt") {
            Options.NoPrompt = true;
        } else if (option == "--no-ack") {
            Options.NoAck = true;
        } else if (option == "--no-reply") {
            Options.NoReply = true;
        } else if (option == "--corrupt-checksums") {
            Options.CorruptChecksums = true;
        } else if (option == "--submit-error") {
            Options.SubmitError = true;
        } else if (option == "--answer") {
            std::string command, text;
            ok = value(i, command) && value(i, text);
            Options.Answers[Upper(command)] = text;
        } else if (option == "--ignore") {
            std::string command;
            ok = value(i, command);
            Options.Ignored.insert(Upper(command));
        } else {
            Error = "unknown option " + option;
            return false;
        }
        if (!ok)
            return false;
    }
    if (Options.Link.empty()) {
        Error = "--link PATH is required";
        return false;
    }
    return true;
}
