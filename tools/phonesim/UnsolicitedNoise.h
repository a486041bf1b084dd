#pragma once
#include <chrono>
#include <random>
#include <string>

// Unsolicited lines a modem sends by itself, at random moments about MeanMs apart (each gap
// drawn from 0 to twice that), and into one line boundary of four in its replies; the lines
// come from a fixed table (+CMTI, +CREG, ^RSSI, RING, +CDS with its unit). Seeded, so a run
// can be repeated. MeanMs below 0: none at all.
class TUnsolicitedNoise {
public:
    TUnsolicitedNoise(int MeanMs, int Seed);

    // The line due now ("\r\nRING\r\n"), or empty when none is due yet.
    std::string Due();
    // How long to wait for input before the next line is due, at most CapMs.
    int WaitMs(int CapMs) const;
    // Reply with lines put into some of its line boundaries.
    std::string Into(const std::string& Reply);

private:
    using TClock = std::chrono::steady_clock;
    std::string Line();
    void Schedule();

    const int MeanMs;
    std::mt19937 Random;
    TClock::time_point Next;
};
