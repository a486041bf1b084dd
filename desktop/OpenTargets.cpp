#include "desktop/OpenTargets.h"

#include "text/HexDigits.h"

std::string LocalServerAddress(int Port) { return "http://127.0.0.1:" + std::to_string(Port); }

std::string HelpPage(int Port) { return LocalServerAddress(Port) + "/help.htm"; }

std::string HelpAboutSection(int Port) { return HelpPage(Port) + "#about"; }

std::string UncachedPage(int Port, const char* Page, uint32_t TickCount)
{
    std::string address = LocalServerAddress(Port) + Page + "?mode=1&tm=";
    AppendHex(address, TickCount, 8);
    return address;
}
