#pragma once
#include <chrono>
#include <string>

// The simulated SIM behind an AT modem: with a PIN it asks for it ("+CPIN: SIM PIN") until
// the right one comes, is busy for a while after it, and after three wrong ones wants its PUK
// for good. Each wrong PIN is noted on standard output ("wrong PIN 1").
class TSimCard {
public:
    TSimCard(std::string Pin, int ReadyAfterMs);

    // The answer line to "+CPIN?" or "+CPIN=..." (Command upper case, without "AT"): an
    // information or error line, or empty for a bare OK.
    std::string Answer(const std::string& Command);
    // Other commands than the identity and "+CPIN" get "+CME ERROR: 11" meanwhile.
    bool Locked() const;
    // The modem restarted: the PIN is asked again; wrong ones stay counted.
    void Restart();

private:
    using TClock = std::chrono::steady_clock;
    std::string Enter(const std::string& Given);

    const std::string Pin;
    const TClock::duration ReadyAfter;
    bool Unlocked;
    int Wrong = 0;
    TClock::time_point ReadyAt;
};
