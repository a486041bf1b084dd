#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Socket.h"
#include "tests/support/PrintResult.h"

namespace {

int BoundPort(TSocket Socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(Socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

int ConnectLoopback(int Port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return s;
}

} // namespace

TEST(Socket, ServesALoopbackConnection)
{
    const TSocket listener = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
    ASSERT_NE(listener, InvalidSocket);
    ASSERT_TRUE(ListenSocket(listener, 5));
    const int client = ConnectLoopback(BoundPort(listener));
    const TSocket server = AcceptSocket(listener).ValueOr(InvalidSocket);
    ASSERT_NE(server, InvalidSocket);
    EXPECT_EQ(SocketPeerAddress(server), std::string("127.0.0.1"));
    EXPECT_TRUE(SetSocketRecvTimeout(server, 100));
    EXPECT_TRUE(SetSocketSendTimeout(server, 100));
    EXPECT_TRUE(SetSocketOobInline(server));

    const uint32_t start = GetTickCount();
    char buffer[8];
    EXPECT_EQ(RecvSocket(server, buffer, sizeof buffer), TSystemError(EAGAIN)) << "the receive time-out ends a silent wait";
    EXPECT_GE(GetTickCount() - start, 90u);
    EXPECT_FALSE(WaitSocketReadable(server, 20));

    ASSERT_EQ(write(client, "ping", 4), 4);
    EXPECT_TRUE(WaitSocketReadable(server, 1000));
    EXPECT_EQ(RecvSocket(server, buffer, sizeof buffer), 4u);
    EXPECT_TRUE(WaitSocketWritable(server, 1000));
    EXPECT_EQ(SendSocket(server, "pong", 4), 4u);
    EXPECT_EQ(read(client, buffer, sizeof buffer), 4);
    EXPECT_TRUE(ShutdownSocketSend(server));
    EXPECT_EQ(read(client, buffer, sizeof buffer), 0) << "the client sees the end of the stream";
    close(client);
    EXPECT_EQ(RecvSocket(server, buffer, sizeof buffer), 0u);
    CloseSocket(server);
    CloseSocket(listener);
}

TEST(Socket, APortInUseCannotBeBound)
{
    const TSocket first = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
    ASSERT_NE(first, InvalidSocket);
    ASSERT_TRUE(ListenSocket(first, 5));
    EXPECT_EQ(CreateBoundTcpSocket(BoundPort(first)), TSystemError(EADDRINUSE));
    CloseSocket(first);
    for (const int port : {70000, -1})
        EXPECT_EQ(CreateBoundTcpSocket(port), TSystemError(EINVAL)) << port;
}

TEST(Socket, ASocketThatCannotListenIsClosed)
{
    TSocket datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); // datagram sockets cannot listen
    ASSERT_GE(datagram, 0);
    const int fd = datagram;
    EXPECT_EQ(ListenOrClose(datagram, 5), TSystemError(EOPNOTSUPP));
    EXPECT_EQ(datagram, InvalidSocket);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor is closed";

    TSocket stream = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
    ASSERT_NE(stream, InvalidSocket);
    EXPECT_TRUE(ListenOrClose(stream, 5));
    EXPECT_NE(stream, InvalidSocket);
    CloseSocket(stream);
}

TEST(Socket, SendAllGivesUpOnAPeerThatStopsReading)
{
    const TSocket listener = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
    ASSERT_NE(listener, InvalidSocket);
    ASSERT_TRUE(ListenSocket(listener, 5));
    const int client = ConnectLoopback(BoundPort(listener));
    const TSocket server = AcceptSocket(listener).ValueOr(InvalidSocket);
    ASSERT_NE(server, InvalidSocket);
    ASSERT_TRUE(SetSocketSendTimeout(server, 100)); // as the servers set it: no send blocks for ever
    const std::string bytes(64 << 20, 'x');         // more than both sides' buffers hold
    EXPECT_EQ(SendAllOnSocket(server, bytes.data(), bytes.size(), 100), TSystemError(ETIMEDOUT));
    close(client);
    CloseSocket(server);
    CloseSocket(listener);
}
