#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace {

TStatus SetTimeval(TSocket Socket, int Option, int Milliseconds)
{
    // 1500 ms becomes 1 s and 500000 microseconds. Zero turns the time-out off, so the call may
    // block without limit.
    timeval value{};
    value.tv_sec = Milliseconds / 1000;
    value.tv_usec = (Milliseconds % 1000) * 1000;
    return SystemCallStatus(::setsockopt(Socket, SOL_SOCKET, Option, &value, sizeof value));
}

// Of a call that returns a count, or -1 with errno; interrupted calls are made again.
template <typename TCall>
TSystemResult<size_t> CountOf(TCall Call)
{
    ssize_t n;
    do
        n = Call();
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return TSystemError::Last();
    return static_cast<size_t>(n);
}

bool WaitFor(TSocket Socket, short Events, int TimeoutMs)
{
    pollfd entry{Socket, Events, 0};
    int result;
    do
        result = ::poll(&entry, 1, TimeoutMs);
    while (result < 0 && errno == EINTR);
    // poll also reports POLLERR and POLLHUP unasked, so true does not promise that the next call
    // succeeds.
    return result > 0;
}

} // namespace

TSystemResult<TSocket> CreateBoundTcpSocket(int Port, const std::string& Address)
{
    in_addr host{htonl(INADDR_ANY)};
    if (Port < 0 || Port > 65535 || (!Address.empty() && ::inet_pton(AF_INET, Address.c_str(), &host) != 1))
        return TSystemError(EINVAL);
    const TSocket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return TSystemError::Last();
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = host;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const TSystemError error = TSystemError::Last();
        ::close(s);
        return error;
    }
    return s;
}

TStatus ListenSocket(TSocket Socket, int Backlog) { return SystemCallStatus(::listen(Socket, Backlog)); }

TStatus ListenOrClose(TSocket& Socket, int Backlog)
{
    const TStatus listening = ListenSocket(Socket, Backlog);
    if (!listening) {
        ::close(Socket);
        Socket = InvalidSocket;
    }
    return listening;
}

TSystemResult<TSocket> AcceptSocket(TSocket Listener)
{
    TSocket s;
    do
        s = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    if (s < 0)
        return TSystemError::Last();
    return s;
}

TSystemResult<size_t> RecvSocket(TSocket Socket, void* Buffer, size_t Count)
{
    return CountOf([&] { return ::recv(Socket, Buffer, Count, 0); });
}

TSystemResult<size_t> SendSocket(TSocket Socket, const void* Buffer, size_t Count)
{
    return CountOf([&] { return ::send(Socket, Buffer, Count, MSG_NOSIGNAL); });
}

bool WaitSocketWritable(TSocket Socket, int TimeoutMs) { return WaitFor(Socket, POLLOUT, TimeoutMs); }

bool WaitSocketReadable(TSocket Socket, int TimeoutMs) { return WaitFor(Socket, POLLIN, TimeoutMs); }

TStatus SendAllOnSocket(TSocket Socket, const void* Buffer, size_t Count, int TimeoutMs)
{
    const char* next = static_cast<const char*>(Buffer);
    while (Count > 0) {
        if (!WaitSocketWritable(Socket, TimeoutMs))
            return TSystemError(ETIMEDOUT);
        const TSystemResult<size_t> sent = SendSocket(Socket, next, Count);
        if (!sent)
            return sent.Error();
        if (sent.Value() == 0)
            return TSystemError(EIO);
        next += sent.Value();
        Count -= sent.Value();
    }
    return {};
}

TStatus SetSocketRecvTimeout(TSocket Socket, int Milliseconds) { return SetTimeval(Socket, SO_RCVTIMEO, Milliseconds); }

TStatus SetSocketSendTimeout(TSocket Socket, int Milliseconds) { return SetTimeval(Socket, SO_SNDTIMEO, Milliseconds); }

TStatus SetSocketOobInline(TSocket Socket)
{
    const int on = 1;
    return SystemCallStatus(::setsockopt(Socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on));
}

// On with 0 seconds makes close drop unsent data and reset the connection.
TStatus SetSocketLinger(TSocket Socket, bool On, int Seconds)
{
    linger value{};
    value.l_onoff = On ? 1 : 0;
    value.l_linger = Seconds;
    return SystemCallStatus(::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &value, sizeof value));
}

TStatus ShutdownSocketSend(TSocket Socket) { return SystemCallStatus(::shutdown(Socket, SHUT_WR)); }

void DrainSocket(TSocket Socket, int LimitMs)
{
    const uint32_t start = GetTickCount();
    const uint32_t limit = static_cast<uint32_t>(LimitMs);
    char discard[16];
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: start 4294967290 and now 4
        // give 10.
        const uint32_t spent = GetTickCount() - start;
        if (spent >= limit || !WaitSocketReadable(Socket, static_cast<int>(limit - spent)))
            return;
        // A failed receive counts as 0 through ValueOr, so an error and a close end the loop
        // alike.
        if (RecvSocket(Socket, discard, sizeof discard).ValueOr(0) == 0)
            return;
    }
}

TStatus ShutdownSocket(TSocket Socket) { return SystemCallStatus(::shutdown(Socket, SHUT_RDWR)); }

void CloseSocket(TSocket Socket)
{
    if (Socket >= 0)
        ::close(Socket);
}

TSystemResult<std::string> SocketPeerAddress(TSocket Socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return TSystemError::Last();
    if (address.sin_family != AF_INET)
        return TSystemError(EAFNOSUPPORT);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) == nullptr)
        return TSystemError::Last();
    return std::string(text);
}
