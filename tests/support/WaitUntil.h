#pragma once
#include <cstdint>
#include <functional>

#include "platform/Clock.h"

// Polls Condition every 2 ms; false once TimeoutMs passed without it.
inline bool WaitUntil(const std::function<bool()>& Condition, int TimeoutMs = 5000)
{
    const uint32_t start = GetTickCount();
    while (!Condition()) {
        if (static_cast<int>(GetTickCount() - start) > TimeoutMs)
            return false;
        SleepMs(2);
    }
    return true;
}
