#pragma once
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Whether the terminal behind Path is marked for exclusive use (as root an open still works
// and the mark is asked for; otherwise the mark refuses the open).
inline bool MarkedExclusive(const std::string& Path)
{
    const int fd = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int marked = 0;
    const bool asked = ::ioctl(fd, TIOCGEXCL, &marked) == 0;
    ::close(fd);
    return asked && marked != 0;
}
