#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// Slows password guessing per peer address, for every server that checks logins. After 5
// refused logins from an address within a minute, each further attempt from it waits 1 s,
// then 2, 4, ... up to 30 s; attempts from one address wait one after another, so parallel
// connections guess no faster. Other addresses are never slowed. Thread-safe.
class TLoginThrottle {
public:
    using TClock = std::chrono::steady_clock;

    // How long the attempt that Address starts at Now must wait before it is checked; the
    // wait is booked, so the next attempt from Address queues behind it.
    TClock::duration Reserve(const std::string& Address, TClock::time_point Now);
    // The outcome of the attempt; a login that succeeded forgets the address's failures.
    void Record(const std::string& Address, bool Succeeded, TClock::time_point Now);
    // One attempt from Address: waits its turn, runs Check and records what it gave.
    bool Attempt(const std::string& Address, const std::function<bool()>& Check);

private:
    struct TPeer {
        std::deque<TClock::time_point> Failures; // within the last minute, oldest first
        TClock::time_point NextFree{};           // when the next booked wait ends
    };

    static void Forget(TPeer& Peer, TClock::time_point Now);
    void Sweep(TClock::time_point Now);

    std::mutex Lock;
    std::map<std::string, TPeer> Peers;
};
