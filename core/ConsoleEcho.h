#pragma once
#include <cstdio>
#include <string_view>

#include "platform/CriticalSection.h"

// Writes terminal lines (Windows-1251) to a console stream as UTF-8, one whole line per write,
// flushed at once so a reader of a pipe sees each event as it happens. Thread-safe.
class TConsoleEcho {
public:
    explicit TConsoleEcho(std::FILE* Out) : Out(Out) {}
    void WriteLine(std::string_view Cp1251Line);

private:
    TCriticalSection Lock;
    std::FILE* Out;
};
