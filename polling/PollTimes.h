#pragma once

// Time limits of a route's check thread. The program runs with these defaults; tests pass
// short ones.
struct TPollTimes {
    int StepMs = 200;        // a wait is cut into steps of this, so a stop ends it early
    int IdleSleepMs = 50;    // a thread without handler sleeps this long per turn
    int StartWaitMs = 2000;  // before the first cycle

    int NokiaIdleWaitMs = 5000;      // route off or port closed
    int NokiaErrorWaitMs = 5000;     // after a failed status read
    int NokiaCycleWaitMs = 5000;     // after each cycle
    int NokiaLocationPauseMs = 200;  // between two locations of a scan

    int SiemensIdleWaitMs = 10000;   // route off or port closed, or a connect failed at once
    int SiemensBusyWaitMs = 200;     // a send holds the phone: connect again after this
    int SiemensQuickFailMs = 5000;   // a failed connect shorter than one AT reply time-out
    int SiemensReadWaitMs = 2000;    // between the network state and the message read
    int SiemensDeleteWaitMs = 2000;  // between a saved message and its delete
    int SiemensCycleWaitMs = 8000;   // after each cycle
};
