#pragma once
#include <map>
#include <set>
#include <string>

// Command-line options of qarn-phonesim, shared by every phone mode.
struct TSimOptions {
    std::string Link;     // path made a symbolic link to the pseudo-terminal (required)
    std::string Mode = "siemens";
    std::string Inbox;    // folder of stored messages: one SMS-DELIVER unit in hex per file
    std::string Outbox;   // file getting each submitted unit in hex, one per line
    std::string Stamps;   // siemens: file getting the moment each submit's first byte came
    int Baud = 0;         // pace the line as this speed would; 0: no pacing
    int SlowMs = 0;       // delay before every reply
    bool Silent = false;  // read and discard everything, never answer
    bool NoPrompt = false;     // take a submitted unit without the "> " prompt
    bool SubmitError = false;  // answer submits with "ERROR"
    int CmsError = -1;         // answer submits with "+CMS ERROR: n" when at least 0
    int CmsErrorSubmits = -1;  // with CmsError: only the first n submits get it; -1: all
    std::map<std::string, std::string> Answers; // command (upper case, without "AT") -> reply lines
    std::set<std::string> Ignored;              // commands read and never answered
    std::string Modem = "siemens"; // AT mode: the old phone family, or "generic" (a GSM 07.05 modem)
    std::string Pin;               // the SIM asks for this PIN; empty: the SIM is ready
    int SimReadyAfterMs = 0;       // after the right PIN the SIM is busy this long
    int UnsolicitedMs = -1;        // unsolicited lines at random moments, about one per this; -1: none
    int Seed = 1;                  // of those moments and lines
    int HangAfter = -1;            // answer this many commands, then nothing until the line is opened again (once)
    bool NoAck = false;            // nokia: acknowledge no frame
    bool NoReply = false;          // nokia: acknowledge requests but answer none
    bool RefuseDelete = false;     // nokia: answer every delete with an error
    bool CorruptChecksums = false; // nokia: every frame sent fails its checksum
    bool OutboxUnits = false;      // nokia: outbox lines are the submitted units in hex
    std::string Reports = "none";  // status reports for submits asking for one
    int ReportDelayMs = 0;         // after the submit
    bool Cds = false;              // siemens: reports as "+CDS:" lines, not stored; +CNMI taken
};

// Fills Options from the arguments; false with Error set on a usage fault. Help is set
// (and true returned) for --help.
bool ParseSimOptions(int Argc, char** Argv, TSimOptions& Options, bool& Help, std::string& Error);

std::string SimUsage();
