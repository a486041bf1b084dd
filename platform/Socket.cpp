#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"

namespace {

bool SetTimeval(TSocket Socket, int Option, int Milliseconds)
{
    timeval value{};
    value.tv_sec = Milliseconds / 1000;
    value.tv_usec = (Milliseconds % 1000) * 1000;
    return ::setsockopt(Socket, SOL_SOCKET, Option, &value, sizeof value) == 0;
}

bool WaitFor(TSocket Socket, short Events, int TimeoutMs)
{
    pollfd entry{Socket, Events, 0};
    int result;
    do
        result = ::poll(&entry, 1, TimeoutMs);
    while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace

int SocketError() { return errno; }

TSocket CreateBoundTcpSocket(int Port)
{
    if (Port < 0 || Port > 65535) {
        errno = EINVAL;
        return InvalidSocket;
    }
    const TSocket s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return InvalidSocket;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(Port));
    if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(s);
        errno = error;
        return InvalidSocket;
    }
    return s;
}

bool ListenSocket(TSocket Socket, int Backlog) { return ::listen(Socket, Backlog) == 0; }

bool ListenOrClose(TSocket& Socket, int Backlog)
{
    if (ListenSocket(Socket, Backlog))
        return true;
    const int error = errno;
    ::close(Socket);
    errno = error;
    Socket = InvalidSocket;
    return false;
}

TSocket AcceptSocket(TSocket Listener)
{
    TSocket s;
    do
        s = ::accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
    while (s < 0 && errno == EINTR);
    return s < 0 ? InvalidSocket : s;
}

int RecvSocket(TSocket Socket, void* Buffer, size_t Count)
{
    ssize_t n;
    do
        n = ::recv(Socket, Buffer, Count, 0);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

int SendSocket(TSocket Socket, const void* Buffer, size_t Count)
{
    ssize_t n;
    do
        n = ::send(Socket, Buffer, Count, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return static_cast<int>(n);
}

bool WaitSocketWritable(TSocket Socket, int TimeoutMs) { return WaitFor(Socket, POLLOUT, TimeoutMs); }

bool WaitSocketReadable(TSocket Socket, int TimeoutMs) { return WaitFor(Socket, POLLIN, TimeoutMs); }

bool SendAllOnSocket(TSocket Socket, const void* Buffer, size_t Count, int TimeoutMs)
{
    const char* next = static_cast<const char*>(Buffer);
    while (Count > 0) {
        if (!WaitSocketWritable(Socket, TimeoutMs))
            return false;
        const int sent = SendSocket(Socket, next, Count);
        if (sent <= 0)
            return false;
        next += sent;
        Count -= static_cast<size_t>(sent);
    }
    return true;
}

bool SetSocketRecvTimeout(TSocket Socket, int Milliseconds) { return SetTimeval(Socket, SO_RCVTIMEO, Milliseconds); }

bool SetSocketSendTimeout(TSocket Socket, int Milliseconds) { return SetTimeval(Socket, SO_SNDTIMEO, Milliseconds); }

bool SetSocketOobInline(TSocket Socket)
{
    const int on = 1;
    return ::setsockopt(Socket, SOL_SOCKET, SO_OOBINLINE, &on, sizeof on) == 0;
}

bool SetSocketLinger(TSocket Socket, bool On, int Seconds)
{
    linger value{};
    value.l_onoff = On ? 1 : 0;
    value.l_linger = Seconds;
    return ::setsockopt(Socket, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0;
}

bool ShutdownSocketSend(TSocket Socket) { return ::shutdown(Socket, SHUT_WR) == 0; }

void DrainSocket(TSocket Socket, int LimitMs)
{
    const uint32_t start = GetTickCount();
    const uint32_t limit = static_cast<uint32_t>(LimitMs);
    char discard[16];
    for (;;) {
        const uint32_t spent = GetTickCount() - start;
        if (spent >= limit || !WaitSocketReadable(Socket, static_cast<int>(limit - spent)))
            return;
        if (RecvSocket(Socket, discard, sizeof discard) <= 0)
            return;
    }
}

bool ShutdownSocket(TSocket Socket) { return ::shutdown(Socket, SHUT_RDWR) == 0; }

void CloseSocket(TSocket Socket)
{
    if (Socket >= 0)
        ::close(Socket);
}

std::string SocketPeerAddress(TSocket Socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getpeername(Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text) != nullptr ? std::string(text) : std::string();
}
