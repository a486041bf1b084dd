#include "app/ConsoleEcho.h"

#include "text/Cp1251.h"
#include "text/HexDigits.h"

std::string ConsoleLine(std::string_view Cp1251Line)
{
    std::string shown;
    shown.reserve(Cp1251Line.size());
    for (const char c : Cp1251Line) {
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

void TConsoleEcho::WriteLine(std::string_view Cp1251Line)
{
    const std::string line = ConsoleLine(Cp1251Line) + '\n';
    TLockGuard guard(Lock);
    std::fwrite(line.data(), 1, line.size(), Out);
    std::fflush(Out);
}
