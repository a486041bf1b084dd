/*
 * Implements a plain blocking socket client that tests use to send exact bytes and see exactly
 * what comes back. Exchange shows the usual path: connect, Send, then ReadToEnd, which gathers
 * input through WaitForEnd until the server closes. Fd is -1 whenever there is no connection,
 * after a failed connect as well as after Reset.
 */
#include "tests/support/RawClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"

int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 with the wildcard address lets the kernel pick a port that is free for a server
    // listening on all interfaces.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

TRawClient::TRawClient(int Port)
{
    Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(Fd);
        Fd = -1;
    }
}

TRawClient::~TRawClient()
{
    if (Fd >= 0)
        close(Fd);
}

void TRawClient::Send(std::string_view Bytes)
{
    while (!Bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result; otherwise
        // SIGPIPE would end the test process.
        const ssize_t n = send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        Bytes.remove_prefix(static_cast<size_t>(n));
    }
}

bool TRawClient::WaitForEnd(int TimeoutMs, std::string* Received)
{
    const uint32_t start = GetTickCount();
    for (;;) {
        // Time left of the whole limit, not of one read, so a server that trickles bytes can not
        // extend it. The unsigned subtraction stays right when the tick counter wraps.
        const int left = TimeoutMs - static_cast<int>(GetTickCount() - start);
        if (left <= 0)
            return false;
        pollfd entry{Fd, POLLIN, 0};
        if (poll(&entry, 1, left) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
        // Both an orderly end (0) and an error such as a reset (-1) count as the server having
        // closed.
        if (n <= 0)
            return true;
        if (Received != nullptr)
            Received->append(buffer, static_cast<size_t>(n));
    }
}

std::string TRawClient::ReadToEnd(int TimeoutMs)
{
    std::string received;
    EXPECT_TRUE(WaitForEnd(TimeoutMs, &received)) << "the server did not close; received: " << received;
    return received;
}

void TRawClient::Reset()
{
    // Linger on with zero seconds makes close discard unsent data and send a reset.
    linger value{1, 0};
    setsockopt(Fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
    close(Fd);
    Fd = -1;
}

void TRawClient::ShrinkReceiveBuffer()
{
    const int size = 1024;
    setsockopt(Fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

std::string Exchange(int Port, std::string_view Request)
{
    TRawClient client(Port);
    EXPECT_TRUE(client.Connected());
    client.Send(Request);
    return client.ReadToEnd();
}
