#include "platform/DescriptorIo.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

TStatus WriteAll(int Fd, const void* Data, size_t Size)
{
    const char* next = static_cast<const char*>(Data);
    while (Size > 0) {
        const ssize_t written = ::write(Fd, next, Size);
        if (written >= 0) {
            next += written;
            Size -= static_cast<size_t>(written);
        } else if (errno == EAGAIN) {
            // The descriptor is full: wait up to 100 ms for room, then try the write again
            // whatever poll returned.
            pollfd entry{Fd, POLLOUT, 0};
            ::poll(&entry, 1, 100);
        } else if (errno != EINTR) {
            return TSystemError::Last();
        }
    }
    return {};
}

TSystemResult<size_t> ReadAvailable(int Fd, void* Buffer, size_t Size)
{
    for (;;) {
        const ssize_t got = ::read(Fd, Buffer, Size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno == EAGAIN)
            return size_t{0};
        if (errno != EINTR)
            return TSystemError::Last();
    }
}
