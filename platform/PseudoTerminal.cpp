#include "platform/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "platform/DescriptorIo.h"
#include "platform/Termios.h"

TPseudoTerminal::~TPseudoTerminal()
{
    if (Closes >= 0)
        ::close(Closes);
    if (Slave >= 0)
        ::close(Slave);
    if (Master >= 0)
        ::close(Master);
}

TStatus TPseudoTerminal::Open()
{
    Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master < 0)
        return TSystemError::Last();
    // The terminal side cannot be opened until unlockpt has released it.
    if (grantpt(Master) != 0 || unlockpt(Master) != 0)
        return TSystemError::Last();
    char name[128];
    if (ptsname_r(Master, name, sizeof name) != 0)
        return TSystemError::Last();
    Device = name;
    Slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Slave < 0)
        return TSystemError::Last();
    // Raw from the start: no echo of what the far end's program sends before it sets the line.
    TSerialSettings defaults;
    // Baud starts at 0 in TSerialSettings, so a rate must be filled in; the other defaults mean 8
    // data bits, no parity and 1 stop bit.
    defaults.Baud = 115200;
    const termios attributes = ToTermios(defaults);
    if (tcsetattr(Slave, TCSANOW, &attributes) != 0)
        return TSystemError::Last();
    const int flags = fcntl(Master, F_GETFL);
    if (flags < 0 || fcntl(Master, F_SETFL, flags | O_NONBLOCK) != 0)
        return TSystemError::Last();
    return {};
}

TStatus TPseudoTerminal::LinkTo(const std::string& Path) const
{
    // The link is built beside Path and renamed over it, so Path is never missing in between. For
    // /tmp/COM3 the temporary name is /tmp/COM3.new, and a leftover one is removed first.
    const std::string temporary = Path + ".new";
    ::unlink(temporary.c_str());
    if (::symlink(Device.c_str(), temporary.c_str()) != 0)
        return TSystemError::Last();
    if (::rename(temporary.c_str(), Path.c_str()) != 0) {
        // Saved before unlink, which may change errno.
        const TSystemError error = TSystemError::Last();
        ::unlink(temporary.c_str());
        return error;
    }
    return {};
}

TStatus TPseudoTerminal::Write(const void* Data, size_t Size)
{
    return WriteAll(Master, Data, Size);
}

TSystemResult<size_t> TPseudoTerminal::Read(void* Buffer, size_t Size)
{
    if (!Packets)
        return ReadAvailable(Master, Buffer, Size);
    char packet[4097];
    const TSystemResult<size_t> got = ReadAvailable(Master, packet, std::min(Size + 1, sizeof packet));
    if (!got || got.Value() == 0)
        return got;
    if (packet[0] != TIOCPKT_DATA) {
        if ((packet[0] & (TIOCPKT_FLUSHREAD | TIOCPKT_FLUSHWRITE)) != 0)
            ++Flushes;
        return size_t{0};
    }
    std::memcpy(Buffer, packet + 1, got.Value() - 1);
    return got.Value() - 1;
}

TStatus TPseudoTerminal::WatchFlushes()
{
    int on = 1;
    if (ioctl(Master, TIOCPKT, &on) != 0)
        return TSystemError::Last();
    Packets = true;
    return {};
}

int TPseudoTerminal::TakeFlushes()
{
    const int seen = Flushes;
    Flushes = 0;
    return seen;
}

bool TPseudoTerminal::WaitReadable(int TimeoutMs)
{
    const uint32_t start = GetTickCount();
    for (;;) {
        const int left = TimeoutMs < 0 ? -1 : std::max(0, TimeoutMs - static_cast<int>(GetTickCount() - start));
        pollfd entries[] = {{Master, POLLIN, 0}, {Closes, POLLIN, 0}};
        if (::poll(entries, Closes >= 0 ? 2 : 1, left) <= 0)
            return false;
        if (entries[1].revents & POLLIN)
            TakeCloses();
        if (entries[0].revents & POLLIN)
            return true;
        if (!(entries[1].revents & POLLIN))
            return false;
    }
}

TStatus TPseudoTerminal::EndMarkAtClose()
{
    Closes = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (Closes < 0)
        return TSystemError::Last();
    if (inotify_add_watch(Closes, Device.c_str(), IN_CLOSE) < 0)
        return TSystemError::Last();
    return {};
}

// Called when the watch has events, each of them a close; this side's own descriptor stays
// open, so the mark can be ended through it.
void TPseudoTerminal::TakeCloses()
{
    alignas(inotify_event) char events[4096];
    while (::read(Closes, events, sizeof events) > 0) {
    }
    ioctl(Slave, TIOCNXCL);
}

TSystemResult<TSerialSettings> TPseudoTerminal::LineSettings() const
{
    termios attributes{};
    // On the controlling side these calls reach the terminal side's settings.
    if (tcgetattr(Master, &attributes) != 0)
        return TSystemError::Last();
    return FromTermios(attributes);
}
