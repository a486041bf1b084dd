#pragma once
#include <string>
#include <vector>

#include "platform/SystemResult.h"

// Files of one directory being written or moved in (inotify), so a process learns at once
// that another one changed them.
class TDirectoryWatch {
public:
    TDirectoryWatch() = default;
    ~TDirectoryWatch();
    TDirectoryWatch(const TDirectoryWatch&) = delete;
    TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

    TStatus Watch(const std::string& Dir);
    // Waits up to TimeoutMs; the names of the files changed since the last call (none when
    // the time ran out).
    TSystemResult<std::vector<std::string>> Wait(int TimeoutMs);

private:
    int Fd = -1;
};
