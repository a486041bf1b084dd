#pragma once
#include <chrono>
#include <optional>

// A token's calls a minute as a bucket of PerMinute calls that refills evenly over the
// minute: a burst of PerMinute calls passes, then one every 60/PerMinute seconds.
class TTokenRate {
public:
    using TClock = std::chrono::steady_clock;

    // Takes one call at Now; when the bucket is empty, the whole seconds until it holds one
    // (at least 1), and nothing is taken.
    std::optional<int> Take(int PerMinute, TClock::time_point Now);

private:
    double Calls = -1; // below 0 until the first call fills the bucket
    TClock::time_point Last{};
};
