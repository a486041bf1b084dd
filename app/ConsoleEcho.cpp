/*
 * Turns Windows-1251 lines into single UTF-8 console lines. WriteLine adds the journal prefix and
 * newline around ConsoleLine's escaped text, then writes and flushes under the lock.
 */
#include "app/ConsoleEcho.h"

#include "text/Cp1251.h"
#include "text/HexDigits.h"

std::string ConsoleLine(std::string_view Cp1251Line)
{
    std::string shown;
    shown.reserve(Cp1251Line.size());
    for (const char c : Cp1251Line) {
        // Where char is signed, a Cyrillic byte such as 0xC0 is negative and would pass for a
        // control character below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            AppendHex(shown.append("\\x"), byte, 2);
        else
            shown += c;
    }
    return Cp1251ToUtf8(shown);
}

const char* JournalPrefix(TEventSeverity Severity)
{
    switch (Severity) {
    case TEventSeverity::Error:
        return "<3>";
    case TEventSeverity::Warning:
        return "<4>";
    case TEventSeverity::Notice:
        return "<6>";
    }
    return "<6>";
}

void TConsoleEcho::WriteLine(std::string_view Cp1251Line, TEventSeverity Severity)
{
    // Built before locking, so other writers wait only for the output itself.
    const std::string line = (JournalPriorities ? JournalPrefix(Severity) : "") + ConsoleLine(Cp1251Line) + '\n';
    TLockGuard guard(Lock);
    std::fwrite(line.data(), 1, line.size(), Out);
    std::fflush(Out);
}
