#pragma once

// Time limits of the frame protocol. The program runs with these defaults; tests pass short ones.
struct TNokiaLimits {
    int ConnectPollMs = 100;   // waiting for the port to be connected
    int QuietWaitMs = 50;      // one quiet read: wait for a byte up to this long
    int IdleReads = 40;        // quiet reads in a row (about 2 s) before a keep-alive goes out
    int KeepAliveRetries = 10; // unanswered keep-alives before every further one restarts the link
    int StartupPauseMs = 50;   // after the wake-up octets and each start-up message
    int IdentityPauseMs = 500; // after the identity request
    int RequestLimitMs = 20000;
    int SubmitLimitMs = 40000;
};
