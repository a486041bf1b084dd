/*
 * Starts from a default TPollTimes and overrides the waits named here with 5 to 300 ms, so polling
 * tests finish quickly; fields not named keep their defaults.
 */
#pragma once
#include "polling/PollTimes.h"

// Check-thread waits for tests: every wait short, steps of 5 ms.
inline TPollTimes QuickPolls()
{
    TPollTimes times;
    times.StepMs = 5;
    times.IdleSleepMs = 5;
    times.StartWaitMs = 10;
    times.NokiaIdleWaitMs = 50;
    times.NokiaErrorWaitMs = 50;
    times.NokiaCycleWaitMs = 50;
    times.NokiaLocationPauseMs = 5;
    times.SiemensIdleWaitMs = 300;
    times.SiemensBusyWaitMs = 50;
    times.SiemensReadWaitMs = 10;
    times.SiemensDeleteWaitMs = 10;
    times.SiemensCycleWaitMs = 50;
    return times;
}
