/*
 * Answers the PIN dialogue of a simulated SIM. Answer reports the state or passes a given PIN to
 * Enter, which opens the card or counts a wrong try, and Locked sums up the same state for the
 * phone. Neither Restart nor the right PIN resets the count, so wrong tries add up across reopened
 * lines.
 */
#include "SimCard.h"

#include <cstdio>

namespace {

constexpr int WrongForPuk = 3;
constexpr char Query[] = "+CPIN?";
constexpr char Entry[] = "+CPIN=";

// The PIN of "+CPIN=\"1234\"", with or without its quotes.
std::string Unquoted(std::string Text)
{
    if (Text.size() >= 2 && Text.front() == '"' && Text.back() == '"')
        return Text.substr(1, Text.size() - 2);
    return Text;
}

} // namespace

TSimCard::TSimCard(std::string SimPin, int ReadyAfterMs)
    : Pin(std::move(SimPin)), ReadyAfter(std::chrono::milliseconds(ReadyAfterMs)), Unlocked(Pin.empty())
{
}

bool TSimCard::Locked() const
{
    return !Unlocked || Wrong >= WrongForPuk || TClock::now() < ReadyAt;
}

void TSimCard::Restart()
{
    Unlocked = Pin.empty();
}

std::string TSimCard::Answer(const std::string& Command)
{
    if (Command.starts_with(Entry))
        return Enter(Unquoted(Command.substr(sizeof Entry - 1)));
    if (Command != Query)
        return "ERROR";
    if (Wrong >= WrongForPuk)
        return "+CPIN: SIM PUK";
    if (!Unlocked)
        return "+CPIN: SIM PIN";
    if (TClock::now() < ReadyAt)
        return "+CME ERROR: 14"; // SIM busy
    return "+CPIN: READY";
}

std::string TSimCard::Enter(const std::string& Given)
{
    if (Wrong >= WrongForPuk)
        return "+CME ERROR: 12"; // SIM PUK required
    if (Unlocked)
        return "+CME ERROR: 3"; // operation not allowed
    if (Given != Pin) {
        std::printf("wrong PIN %d\n", ++Wrong);
        std::fflush(stdout);
        return "+CME ERROR: 16"; // incorrect password
    }
    Unlocked = true;
    // Until this moment Locked stays true although Unlocked is set, so "+CPIN?" answers busy and
    // most other commands are still refused.
    ReadyAt = TClock::now() + ReadyAfter;
    return "";
}
