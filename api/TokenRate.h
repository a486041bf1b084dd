#pragma once
#include <chrono>
#include <optional>

// A token's calls a minute, as a burst of up to PerMinute calls at once and then one every
// 60/PerMinute seconds: each call moves the moment the token is next free on by one share of
// the minute, and a call is refused while that moment lies more than a minute (less one
// share) ahead.
class TTokenRate {
public:
    using TClock = std::chrono::steady_clock;

    // Takes one call at Now; when it is refused, the whole seconds until one would pass (at
    // least 1), and nothing is taken.
    std::optional<int> Take(int PerMinute, TClock::time_point Now);

private:
    TClock::time_point NextFree{};
};
