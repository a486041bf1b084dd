#include "ui/qt/OpenTargets.h"

#include <cstdio>

std::string LocalServerAddress(int Port) { return "http://127.0.0.1:" + std::to_string(Port); }

std::string UncachedPage(int Port, const char* Page, uint32_t TickCount)
{
    char tick[9];
    std::snprintf(tick, sizeof tick, "%08X", TickCount);
    return LocalServerAddress(Port) + Page + "?mode=1&tm=" + tick;
}
