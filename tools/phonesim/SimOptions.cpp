/*
 * Turns the command line into TSimOptions and holds the usage text. ParseSimOptions walks the
 * arguments with TArguments, and TakeOption looks a name up in three tables that pair it with a
 * field, so a plain option needs a field, a table row and a line of usage. The options --answer
 * and --ignore are handled by hand because they fill containers. The first fault ends the walk
 * with its text in Error, and fields filled before it keep their new values.
 */
#include "SimOptions.h"

#include "StatusReports.h"

#include <cctype>
#include <charconv>

namespace {

// Takes plain decimal digits that fit an int: "", "12x", "+5" and "0x10" fail. So does "-1", which
// means a default of -1 cannot be given on the command line. A failed "12x" has already written 12
// to Value, so callers must check the result.
bool ParseCount(const std::string& Text, int& Value)
{
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return !Text.empty() && error == std::errc() && end == Text.data() + Text.size() && Value >= 0;
}

// Lets the user type command names in either case, as the phone raises incoming commands to upper
// case before it looks them up. The cast keeps toupper defined for bytes above 0x7F, which can be
// negative as char.
std::string Upper(std::string Text)
{
    for (char& c : Text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Text;
}

} // namespace

std::string SimUsage()
{
    // Adjacent literals join into one string, so each line carries its own line feed. The text is
    // not built from the option tables and has to be changed along with them.
    return "Usage: qarn-phonesim --link PATH [options]\n"
           "A GSM phone on a pseudo-terminal; PATH becomes a symbolic link to its device.\n"
           "\n"
           "  --link PATH          the link to make (replaced when present; removed at exit)\n"
           "  --mode MODE          siemens (AT commands, PDU mode; the default) or nokia\n"
           "  --inbox DIR          stored messages: each file holds one SMS-DELIVER unit in hex;\n"
           "                       listed by +CMGL=4, deleted by +CMGD=\n"
           "  --outbox FILE        each submitted unit is appended in hex, one per line\n"
           "  --stamps FILE        siemens: for each submit, the moment the first byte of its\n"
           "                       AT+CMGS came, in seconds of CLOCK_MONOTONIC, one per line\n"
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
           "  --modem MODEM        siemens (the default) or generic: a GSM 07.05 modem of another\n"
           "                       maker that starts in text mode (+CMGF=0 needed), lists from\n"
           "                       storage ME until +CPMS selects SM, and refuses a unit whose\n"
           "                       centre field is 01 00 with +CMS ERROR: 304\n"
           "  --pin PIN            the SIM asks for PIN (+CPIN: SIM PIN) until +CPIN=\"PIN\"; three\n"
           "                       wrong ones give SIM PUK; the SIM locks again when the line is\n"
           "                       opened again; each wrong PIN is noted on standard output\n"
           "  --sim-ready-after MS after the right PIN, +CPIN? answers +CME ERROR: 14 for MS ms\n"
           "  --unsolicited MS     unsolicited lines (+CMTI, +CREG, ^RSSI, RING, +CDS and its unit)\n"
           "                       at random moments, about one every MS ms, also between the\n"
           "                       lines of replies\n"
           "  --seed N             seed of those moments and lines (default 1)\n"
           "  --hang-after N       answer N commands, then none until the line is opened again,\n"
           "                       once (noted on standard output: \"hung after N commands\")\n"
           "  --no-ack             nokia: acknowledge no frame\n"
           "  --no-reply           nokia: acknowledge requests but answer none\n"
           "  --refuse-delete      nokia: answer every delete with an error; the message stays\n"
           "  --corrupt-checksums  nokia: send every frame with a wrong checksum\n"
           "  --outbox-units       nokia: each outbox line is the submitted SMS-SUBMIT unit in hex,\n"
           "                       SMS-centre field first, as in siemens mode\n"
           "  --reports WHAT       answer submits asking for a status report with one: delivered,\n"
           "                       failed:STATUS (0x46 or 70), or none (the default); stored, and\n"
           "                       in nokia mode read as a stored message of the report folder\n"
           "  --report-delay MS    the report comes this long after the submit\n"
           "  --cds                siemens: the report comes as a \"+CDS: n\" line and its unit, not\n"
           "                       stored, and AT+CNMI= is answered OK (without --cds: +CMS ERROR: 303)\n"
           "  --help               this text\n"
           "\n"
           "In nokia mode --silent also leaves frames unacknowledged, --slow delays the answers\n"
           "(not the acknowledgements), and each outbox line is the destination, the user data\n"
           "in hex and the text in UTF-8, separated by blanks.\n"
           "\n"
           "It runs until SIGTERM or SIGINT.\n";
}

namespace {

// Options that set a flag, take a text, or take a count, by name.
struct TFlagOption {
    const char* Name;
    // A pointer to member names a field without an object; TakeOption applies it to the options
    // being filled.
    bool TSimOptions::*Field;
};
struct TTextOption {
    const char* Name;
    std::string TSimOptions::*Field;
};
struct TCountOption {
    const char* Name;
    int TSimOptions::*Field;
};

// An option here can only set its flag, not clear it, so the field has to start as false.
constexpr TFlagOption FlagOptions[] = {
    {"--silent", &TSimOptions::Silent},         {"--no-prompt", &TSimOptions::NoPrompt},
    {"--no-ack", &TSimOptions::NoAck},          {"--no-reply", &TSimOptions::NoReply},
    {"--submit-error", &TSimOptions::SubmitError}, {"--corrupt-checksums", &TSimOptions::CorruptChecksums},
    {"--refuse-delete", &TSimOptions::RefuseDelete}, {"--outbox-units", &TSimOptions::OutboxUnits},
    {"--cds", &TSimOptions::Cds},
};
// Texts are stored as given, and a repeated option replaces the earlier value.
constexpr TTextOption TextOptions[] = {
    {"--link", &TSimOptions::Link},
    {"--mode", &TSimOptions::Mode},
    {"--inbox", &TSimOptions::Inbox},
    {"--outbox", &TSimOptions::Outbox},
    {"--modem", &TSimOptions::Modem},
    {"--pin", &TSimOptions::Pin},
    {"--stamps", &TSimOptions::Stamps},
    {"--reports", &TSimOptions::Reports},
};
// These values go through ParseCount, so a field is negative only while its option has not been
// given.
constexpr TCountOption CountOptions[] = {
    {"--baud", &TSimOptions::Baud},
    {"--slow", &TSimOptions::SlowMs},
    {"--cms-error", &TSimOptions::CmsError},
    {"--cms-error-submits", &TSimOptions::CmsErrorSubmits},
    {"--sim-ready-after", &TSimOptions::SimReadyAfterMs},
    {"--unsolicited", &TSimOptions::UnsolicitedMs},
    {"--seed", &TSimOptions::Seed},
    {"--hang-after", &TSimOptions::HangAfter},
    {"--report-delay", &TSimOptions::ReportDelayMs},
};

// The array size is deduced, so a new row needs no count to be kept. Names must match in full:
// "--baud=9600" is not found. Null tells TakeOption to try the next table; a pointer found stays
// valid because the tables last as long as the program.
template <typename TOption, size_t N>
const TOption* Find(const TOption (&Table)[N], const std::string& Name)
{
    for (const TOption& option : Table)
        if (Name == option.Name)
            return &option;
    return nullptr;
}

// Walks the arguments, taking the values options need.
class TArguments {
public:
    TArguments(int Argc, char** Argv, std::string& Error) : Argc(Argc), Argv(Argv), Error(Error) {}

    // At is the index of the argument last taken and starts on the program name, so with Argc 3
    // Next can be called twice. Next does not check the end itself; More must be true before it.
    bool More() const { return At + 1 < Argc; }
    std::string Next() { return Argv[++At]; }

    // The value after the current option.
    bool Value(std::string& Out)
    {
        // The message is built while At still points at the argument before the missing one. An
        // argument that is there is taken as the value even when it starts with dashes.
        if (!More()) {
            Error = std::string(Argv[At]) + " needs a value";
            return false;
        }
        Out = Next();
        return true;
    }

    bool Count(int& Out)
    {
        // Kept before Value moves on, after which Argv[At] is the value and no longer the option's
        // name.
        const std::string option = Argv[At];
        std::string text;
        if (!Value(text))
            return false;
        if (!ParseCount(text, Out)) {
            Error = option + " needs a number, not " + text;
            return false;
        }
        return true;
    }

private:
    int Argc;
    char** Argv;
    int At = 0;
    std::string& Error;
};

// One option and its values; false with Error set on a fault.
bool TakeOption(const std::string& Option, TArguments& Args, TSimOptions& Options, std::string& Error)
{
    if (const TFlagOption* flag = Find(FlagOptions, Option)) {
        Options.*flag->Field = true;
        return true;
    }
    if (const TTextOption* text = Find(TextOptions, Option))
        return Args.Value(Options.*text->Field);
    if (const TCountOption* count = Find(CountOptions, Option))
        return Args.Count(Options.*count->Field);
    if (Option == "--answer") {
        // Both values must be present before anything is stored. Only the command is raised to
        // upper case: --answer +csq "+CSQ: 5,99" keeps that text under "+CSQ", and a second
        // --answer for the same command replaces it.
        std::string command, text;
        if (!Args.Value(command) || !Args.Value(text))
            return false;
        Options.Answers[Upper(command)] = text;
        return true;
    }
    if (Option == "--ignore") {
        std::string command;
        if (!Args.Value(command))
            return false;
        Options.Ignored.insert(Upper(command));
        return true;
    }
    Error = "unknown option " + Option;
    return false;
}

} // namespace

bool ParseSimOptions(int Argc, char** Argv, TSimOptions& Options, bool& Help, std::string& Error)
{
    Help = false;
    TArguments args(Argc, Argv, Error);
    while (args.More()) {
        const std::string option = args.Next();
        if (option == "--help") {
            // Help ends the walk at once and skips the checks below, so the link may still be
            // empty; the caller has to look at Help before using the options.
            Help = true;
            return true;
        }
        if (!TakeOption(option, args, Options, Error))
            return false;
    }
    // The checks wait for the end of the walk, since options come in any order and a later one may
    // replace an earlier one.
    if (Options.Link.empty()) {
        Error = "--link PATH is required";
        return false;
    }
    if (Options.Modem != "siemens" && Options.Modem != "generic") {
        Error = "--modem needs siemens or generic, not " + Options.Modem;
        return false;
    }
    // The number is dropped here. TSiemensPhone converts the text again without looking at the
    // result, so this check is what keeps other texts from reaching it.
    if (int status = 0; !ReportStatusOf(Options.Reports, status)) {
        Error = "--reports needs delivered, failed:STATUS or none, not " + Options.Reports;
        return false;
    }
    return true;
}
