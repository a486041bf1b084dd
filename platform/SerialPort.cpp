#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/Clock.h"
#include "platform/DescriptorIo.h"
#include "platform/FileSystem.h"
#include "platform/Termios.h"

namespace {

// Descriptors of the open ports, for ReleaseSerialPortsBeforeExec and its undoing.
std::mutex OpenPortsLock;
// Built on first use; callers hold OpenPortsLock for as long as they touch the set.
std::set<int>& OpenPorts()
{
    static std::set<int> ports;
    return ports;
}

bool IsNumber(const std::string& Text)
{
    // At most nine digits keep std::stoi within int: 999999999 fits, while ten digits may not.
    if (Text.empty() || Text.size() > 9)
        return false;
    for (char c : Text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string ResolveComPort(const std::string& DevDir, const std::string& PortNumber)
{
    const std::string link = DevDir + "COM" + PortNumber;
    // A '/' could lead the name into another directory, so such text skips the link, and IsNumber
    // then refuses it too.
    if (PortNumber.find('/') == std::string::npos && FileExists(link))
        return link;
    // COM numbers start at 1 and ttyS numbers at 0: "3" gives /dev/ttyS2, and "0" gives no device.
    if (IsNumber(PortNumber) && std::stoi(PortNumber) >= 1)
        return "/dev/ttyS" + std::to_string(std::stoi(PortNumber) - 1);
    return {};
}

TSerialPort::~TSerialPort()
{
    Close();
}

TStatus TSerialPort::Open(const std::string& Path)
{
    std::unique_lock<std::shared_mutex> use(UseLock);
    // Comes before the new open because this port's own flock and exclusive mark would otherwise
    // stand in the way of reopening the same device.
    CloseOpen();
    if (Path.empty())
        return TSystemError(ENOENT);
    // Non-blocking only while opening, so a line without carrier does not hold the open.
    const int fd = ::open(Path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return TSystemError::Last();
    // flock keeps out programs that also ask for it; TIOCEXCL makes further opens by unprivileged
    // processes fail.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        const TSystemError error = TSystemError::Last();
        ::close(fd);
        return error;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const TSystemError error = TSystemError::Last();
        ioctl(fd, TIOCNXCL);
        ::close(fd);
        return error;
    }
    {
        std::lock_guard<std::mutex> guard(OpenPortsLock);
        OpenPorts().insert(fd);
    }
    Fd.store(fd);
    return {};
}

TStatus TSerialPort::Configure(const TSerialSettings& Settings)
{
    std::shared_lock<std::shared_mutex> use(UseLock);
    const int fd = Fd.load();
    if (fd < 0)
        return TSystemError(EBADF);
    const termios attributes = ToTermios(Settings);
    if (tcsetattr(fd, TCSANOW, &attributes) != 0)
        return TSystemError::Last();
    // Discards what was received or still queued under the earlier settings.
    tcflush(fd, TCIOFLUSH);
    // The driver knows no DTR handshake and no RTS toggling: those lines are raised.
    int lines = TIOCM_DTR;
    if (Settings.Dtr != TLineControl::Off)
        ioctl(fd, TIOCMBIS, &lines);
    else
        ioctl(fd, TIOCMBIC, &lines);
    lines = TIOCM_RTS;
    if (Settings.Rts != TLineControl::Off)
        ioctl(fd, TIOCMBIS, &lines);
    else
        ioctl(fd, TIOCMBIC, &lines);
    return {};
}

void TSerialPort::Close()
{
    std::unique_lock<std::shared_mutex> use(UseLock);
    CloseOpen();
}

void TSerialPort::CloseOpen()
{
    // Cleared even when nothing was open, so a hang-up never carries over to the next device.
    HangUp.store(false);
    // The exchange leaves -1 behind, so closing twice does no harm to a descriptor number reused
    // since.
    const int fd = Fd.exchange(-1);
    if (fd < 0)
        return;
    {
        std::lock_guard<std::mutex> guard(OpenPortsLock);
        OpenPorts().erase(fd);
    }
    // The mark belongs to the terminal, not the descriptor, and would outlast this close if the
    // device were still open elsewhere.
    ioctl(fd, TIOCNXCL);
    ::close(fd);
}

TStatus TSerialPort::Write(const void* Data, size_t Size)
{
    std::shared_lock<std::shared_mutex> use(UseLock);
    // UseLock is shared among writers, so this lock is what keeps their blocks apart. Read does
    // not take it and can run during a long write.
    std::lock_guard<std::mutex> guard(WriteLock);
    const int fd = Fd.load();
    if (fd < 0)
        return TSystemError(EBADF);
    return WriteAll(fd, Data, Size);
}

// With VMIN and VTIME 0 a read returns what is buffered; a line opened without carrier may
// answer EAGAIN instead, which is no byte as well.
TSystemResult<size_t> TSerialPort::Read(void* Buffer, size_t Size)
{
    std::shared_lock<std::shared_mutex> use(UseLock);
    const int fd = Fd.load();
    if (fd < 0)
        return TSystemError(EBADF);
    return ReadAvailable(fd, Buffer, Size);
}

bool TSerialPort::WaitReadable(int TimeoutMs)
{
    const uint32_t start = GetTickCount();
    {
        // Held for the poll but released before the sleep below, so Close waits for the poll at
        // most.
        std::shared_lock<std::shared_mutex> use(UseLock);
        pollfd entry{Fd.load(), POLLIN, 0};
        const int ready = entry.fd < 0 ? 0 : ::poll(&entry, 1, TimeoutMs);
        // POLLIN together with a hang-up does not count; poll would report it at once every time
        // and the caller would spin.
        if (ready > 0 && entry.revents == POLLIN)
            return true;
        if (ready > 0 && (entry.revents & (POLLHUP | POLLERR)) != 0)
            HangUp.store(true);
    }
    // Sleeps the remainder: of 100 ms with poll back after 30, 70 are left. The unsigned
    // difference stays right when the tick count wraps.
    SleepMs(TimeoutMs - static_cast<int>(GetTickCount() - start));
    return false;
}

void ReleaseSerialPortsBeforeExec()
{
    std::lock_guard<std::mutex> guard(OpenPortsLock);
    // The descriptors stay open and listed, so the exclusive mark can be restored if the exec
    // fails.
    for (int fd : OpenPorts())
        ioctl(fd, TIOCNXCL);
}

void ReclaimSerialPortsAfterFailedExec()
{
    std::lock_guard<std::mutex> guard(OpenPortsLock);
    for (int fd : OpenPorts())
        ioctl(fd, TIOCEXCL);
}
