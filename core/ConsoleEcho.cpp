#include "core/ConsoleEcho.h"

#include <string>

#include "platform/Cp1251.h"

void TConsoleEcho::WriteLine(std::string_view Cp1251Line)
{
    std::string line = Cp1251ToUtf8(Cp1251Line);
    line += '\n';
    TLockGuard guard(Lock);
    std::fwrite(line.data(), 1, line.size(), Out);
    std::fflush(Out);
}
