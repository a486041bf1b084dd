#include "platform/DirectoryWatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t Changes = IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

// The names in a buffer of inotify events.
std::vector<std::string> EventNames(const char* Buffer, size_t Size)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at + sizeof(inotify_event) <= Size) {
        inotify_event event;
        std::memcpy(&event, Buffer + at, sizeof event);
        // The name follows the fixed header and len includes its zero padding. A 16-octet header
        // with len 16 puts the next event at 32, while the string stops at the first zero.
        const size_t next = at + sizeof(inotify_event) + event.len;
        if (next > Size)
            break;
        if (event.len > 0)
            names.emplace_back(Buffer + at + sizeof(inotify_event));
        at = next;
    }
    return names;
}

} // namespace

TDirectoryWatch::~TDirectoryWatch()
{
    if (Fd >= 0)
        close(Fd);
}

TStatus TDirectoryWatch::Watch(const std::string& Dir)
{
    Fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Fd < 0)
        return TSystemError::Last();
    if (inotify_add_watch(Fd, Dir.c_str(), Changes) < 0)
        return TSystemError::Last();
    return {};
}

TSystemResult<std::vector<std::string>> TDirectoryWatch::Wait(int TimeoutMs)
{
    pollfd ready{Fd, POLLIN, 0};
    const int polled = poll(&ready, 1, TimeoutMs);
    if (polled < 0)
        return errno == EINTR ? TSystemResult<std::vector<std::string>>(std::vector<std::string>{}) : TSystemError::Last();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(Fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        const std::vector<std::string> more = EventNames(buffer, static_cast<size_t>(got));
        names.insert(names.end(), more.begin(), more.end());
    }
    return names;
}
