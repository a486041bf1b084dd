#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "platform/PseudoTerminal.h"

// The simulated phone's end of the serial line. With a baud rate it behaves as a real line
// of that speed: every byte received or sent takes 10 bit times, so a reply leaves no sooner
// than the command before it could have arrived and the reply itself could have gone out.
class TSimLine {
public:
    TSimLine(TPseudoTerminal& Terminal, int Baud, int SlowMs);

    // Bytes the gateway wrote, waiting up to TimeoutMs for the first; empty when none came.
    std::string Receive(int TimeoutMs);
    // Sends a reply (after the slow delay) or an echo (at once), paced as the line would.
    void Reply(std::string_view Bytes);
    void Echo(std::string_view Bytes);
    // The gateway opened the line again since the last call (its flush as it opens).
    bool Reopened() { return Terminal.TakeFlushes() > 0; }

private:
    using TClock = std::chrono::steady_clock;
    void Send(std::string_view Bytes);
    TClock::duration LineTime(size_t Bytes) const;

    TPseudoTerminal& Terminal;
    const int Baud;
    const int SlowMs;
    TClock::time_point ReceivedUntil; // when the last byte received would have arrived
    TClock::time_point SentUntil;     // when the last byte sent will have gone out
};
