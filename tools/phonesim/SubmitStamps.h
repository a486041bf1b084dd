#pragma once
#include <chrono>
#include <string>

// When each submit began on the line: one line per submit appended to a file, the moment its
// first byte arrived in seconds of the monotonic clock (CLOCK_MONOTONIC, which other processes
// on the host read too), so a benchmark can time enqueue to the first byte. No file, no stamps.
class TSubmitStamps {
public:
    using TClock = std::chrono::steady_clock;

    explicit TSubmitStamps(std::string Path);
    void Stamp(TClock::time_point FirstByte);

private:
    const std::string Path;
};
