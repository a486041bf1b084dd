/*
 * Makes terminal lines printable by spelling out control characters, then writes each as UTF-8.
 */
#include "core/ConsoleEcho.h"

#include "platform/Cp1251.h"

std::string ConsoleLine(std::string_view Cp1251Line)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(Cp1251Line.size());
    for (const char c : Cp1251Line) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            shown.append("\\x").append(1, Hex[byte >> 4]).append(1, Hex[byte & 0xF]);
        else
            shown += c;
    }
    // Converting after the escaping is harmless because the escapes are plain ASCII: byte 0x1B is
    // by now the four characters \x1B.
    return Cp1251ToUtf8(shown);
}

void TConsoleEcho::WriteLine(std::string_view Cp1251Line)
{
    const std::string line = ConsoleLine(Cp1251Line) + '\n';
    // The line is built before the lock is taken, so threads wait only for the output.
    TLockGuard guard(Lock);
    std::fwrite(line.data(), 1, line.size(), Out);
    std::fflush(Out);
}
