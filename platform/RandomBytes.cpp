/*
 * Fills a buffer from getrandom in a loop, since one call may return fewer bytes than asked or be
 * interrupted by a signal.
 */
#include "platform/RandomBytes.h"

#include <cerrno>
#include <sys/random.h>

TStatus FillRandomBytes(void* Buffer, size_t Count)
{
    auto* bytes = static_cast<unsigned char*>(Buffer);
    for (size_t done = 0; done < Count;) {
        const ssize_t n = ::getrandom(bytes + done, Count - done, 0);
        if (n < 0 && errno != EINTR)
            return TSystemError::Last();
        if (n > 0)
            done += static_cast<size_t>(n);
    }
    return {};
}
