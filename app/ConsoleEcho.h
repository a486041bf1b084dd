#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "events/EventSeverity.h"
#include "platform/CriticalSection.h"

// Writes terminal lines (Windows-1251) to a console stream as UTF-8, one whole line per write,
// flushed at once so a reader of a pipe sees each event as it happens. Thread-safe. Writing to
// the journal, each line starts with its priority ("<3>" an error), which the journal takes
// off and keeps as the line's priority.
class TConsoleEcho {
public:
    explicit TConsoleEcho(std::FILE* Out, bool JournalPriorities = false)
        : Out(Out), JournalPriorities(JournalPriorities)
    {
    }
    void WriteLine(std::string_view Cp1251Line, TEventSeverity Severity = TEventSeverity::Notice);

private:
    TCriticalSection Lock;
    std::FILE* Out;
    bool JournalPriorities;
};

// The journal's stream prefix of a severity: "<3>" error, "<4>" warning, "<6>" the rest.
const char* JournalPrefix(TEventSeverity Severity);

// A line as the console shows it: UTF-8, and no control character of outside text (a received
// message, a form field) can start a line of its own or drive the console: CR and LF become
// "\r" and "\n", the other control bytes "\x1B" and the like; tabs stay.
std::string ConsoleLine(std::string_view Cp1251Line);
