/*
 * Tests the socket functions against real TCP connections on the loopback address. Listeners are
 * bound to port 0, so the system picks a free port, and BoundPort reads it back for the connecting
 * side. In the fixture the client end uses plain system calls while the server end goes through
 * the functions under test, so a fault in them cannot cancel itself out.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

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

// A listener and one loopback connection to it: the test's client side and the accepted side.
class LoopbackPair : public testing::Test {
protected:
    void SetUp() override
    {
        Listener = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
        ASSERT_NE(Listener, InvalidSocket);
        ASSERT_TRUE(ListenSocket(Listener, 5));
        // One thread can do both ends: the kernel completes the connection into the listen queue,
        // so connect returns before AcceptSocket is called.
        Client = ConnectLoopback(BoundPort(Listener));
        Server = AcceptSocket(Listener).ValueOr(InvalidSocket);
        ASSERT_NE(Server, InvalidSocket);
    }

    // This also runs after a failed SetUp, when some members still hold their initial values.
    void TearDown() override
    {
        CloseSocket(Client);
        CloseSocket(Server);
        CloseSocket(Listener);
    }

    TSocket Listener = InvalidSocket;
    int Client = -1;
    TSocket Server = InvalidSocket;
};

} // namespace

TEST_F(LoopbackPair, ServesALoopbackConnection)
{
    EXPECT_EQ(SocketPeerAddress(Server), std::string("127.0.0.1"));
    EXPECT_TRUE(SetSocketRecvTimeout(Server, 100));
    EXPECT_TRUE(SetSocketSendTimeout(Server, 100));
    EXPECT_TRUE(SetSocketOobInline(Server));

    const uint32_t start = GetTickCount();
    char buffer[8];
    EXPECT_EQ(RecvSocket(Server, buffer, sizeof buffer), TSystemError(EAGAIN))
        << "the receive time-out ends a silent wait";
    // The limit is a little under the 100 ms time-out to allow for clock rounding; the unsigned
    // difference stays right when the tick count wraps.
    EXPECT_GE(GetTickCount() - start, 90u);
    EXPECT_FALSE(WaitSocketReadable(Server, 20));

    ASSERT_EQ(write(Client, "ping", 4), 4);
    EXPECT_TRUE(WaitSocketReadable(Server, 1000));
    EXPECT_EQ(RecvSocket(Server, buffer, sizeof buffer), 4u);
    EXPECT_TRUE(WaitSocketWritable(Server, 1000));
    EXPECT_EQ(SendSocket(Server, "pong", 4), 4u);
    EXPECT_EQ(read(Client, buffer, sizeof buffer), 4);
    // Closes one direction only; the server can still receive, as the last check needs.
    EXPECT_TRUE(ShutdownSocketSend(Server));
    EXPECT_EQ(read(Client, buffer, sizeof buffer), 0) << "the client sees the end of the stream";
    // Setting Client to -1 keeps TearDown from closing the same number again, which might by then
    // belong to another descriptor.
    close(std::exchange(Client, -1));
    // 0 means the peer has closed, unlike the EAGAIN of a silent wait.
    EXPECT_EQ(RecvSocket(Server, buffer, sizeof buffer), 0u);
}

TEST(Socket, APortInUseCannotBeBound)
{
    const TSocket first = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
    ASSERT_NE(first, InvalidSocket);
    ASSERT_TRUE(ListenSocket(first, 5));
    EXPECT_EQ(CreateBoundTcpSocket(BoundPort(first)), TSystemError(EADDRINUSE));
    CloseSocket(first);
    // Both must be refused before the port is cut to 16 bits, where 70000 would become 4464 and -1
    // would become 65535.
    for (const int port : {70000, -1})
        EXPECT_EQ(CreateBoundTcpSocket(port), TSystemError(EINVAL)) << port;
}

TEST(Socket, ASocketThatCannotListenIsClosed)
{
    TSocket datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0); // datagram sockets cannot listen
    ASSERT_GE(datagram, 0);
    // ListenOrClose overwrites its argument on failure, so the number is kept to ask the system
    // about it afterwards.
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

TEST_F(LoopbackPair, SendAllGivesUpOnAPeerThatStopsReading)
{
    ASSERT_TRUE(SetSocketSendTimeout(Server, 100)); // as the servers set it: no send blocks for ever
    const std::string bytes(64 << 20, 'x');         // more than both sides' buffers hold
    // Nobody reads from Client, so the buffers fill and the sends stall; the result is ETIMEDOUT,
    // not the EAGAIN of a single timed-out send.
    EXPECT_EQ(SendAllOnSocket(Server, bytes.data(), bytes.size(), 100), TSystemError(ETIMEDOUT));
}
