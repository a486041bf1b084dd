/*
 * Tests the blocking reads, sends and the closing of a connection over a real loopback pair, with
 * a raw client playing the peer. The fixture builds a pair before each test, and a test that has
 * used up its connection calls Connect for another. Since most steps share one thread, the
 * client's bytes are sent first and wait in the socket buffers until they are read. Time-outs are
 * short, and the elapsed time tells which limit ended a call.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

#include "net/TcpConnection.h"
#include "platform/Clock.h"
#include "tests/support/RawClient.h"

namespace {

constexpr int TimeoutMs = 300;

// A connected pair: the test's client and the connection owning the accepted side, with
// receive and send time-outs of 300 ms, both used from the test's own thread.
class TcpConnection : public testing::Test {
protected:
    void SetUp() override { Connect(); }

    // A fresh pair, replacing the one before.
    void Connect()
    {
        // Port 0 lets the system choose a free port, which getsockname reads back below.
        const TSocket listener = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
        ASSERT_NE(listener, InvalidSocket);
        ASSERT_TRUE(ListenSocket(listener, 1));
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // The backlog completes the handshake before the accept, so one thread can play both
        // sides.
        Client = std::make_unique<TRawClient>(ntohs(address.sin_port));
        ASSERT_TRUE(Client->Connected());
        const TSocket accepted = AcceptSocket(listener).ValueOr(InvalidSocket);
        // The accepted socket is independent of the listener, which is not needed after one
        // connection.
        CloseSocket(listener);
        ASSERT_TRUE(SetSocketRecvTimeout(accepted, TimeoutMs));
        ASSERT_TRUE(SetSocketSendTimeout(accepted, TimeoutMs));
        Connection = std::make_unique<TTcpConnection>(accepted, TimeoutMs, TimeoutMs, TimeoutMs);
    }

    void CloseClient()
    {
        close(Client->Fd);
        Client->Fd = -1;
    }

    std::unique_ptr<TRawClient> Client;
    std::unique_ptr<TTcpConnection> Connection;
};

} // namespace

TEST_F(TcpConnection, RecvUntilStopsAtTheTerminatorOrTheLimit)
{
    // The terminator counts towards the maximum: 3998 + 2 bytes fit into 4000, while 3999 letters
    // leave room for the CR only. With an empty terminator the maximum is the exact length to
    // read, and a maximum of 0 succeeds without reading.
    struct TRow {
        const char* Name;
        std::string Sent;
        std::string Terminator;
        size_t Max;
        bool Ok;
        std::string Text;
    } rows[] = {
        {"3998 bytes and CR LF", std::string(3998, 'a') + "\r\n", "\r\n", 4000, true, std::string(3998, 'a') + "\r\n"},
        {"3999 bytes fail at the 4000th", std::string(3999, 'b') + "\r\n", "\r\n", 4000, false, ""},
        {"maximum 0 reads nothing", "xyz", "\r\n", 0, true, ""},
        {"no terminator reads exactly the maximum", "abcdef", "", 4, true, "abcd"},
        {"a lone LF is text", "a\nb\r\n", "\r\n", 4000, true, "a\nb\r\n"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Connect();
        Client->Send(row.Sent);
        // Old content must be replaced, even by the row that reads nothing.
        std::string text = "old";
        EXPECT_EQ(Connection->RecvUntil(text, row.Terminator, row.Max), row.Ok);
        // After a failure the text is not checked, so callers should not count on its content.
        if (row.Ok) {
            EXPECT_EQ(text, row.Text);
        }
    }
}

TEST_F(TcpConnection, TakesNothingAfterTheTerminator)
{
    Client->Send("one\r\ntwo\r\n");
    std::string text;
    ASSERT_TRUE(Connection->RecvUntil(text, "\r\n", 100));
    EXPECT_EQ(text, "one\r\n");
    char rest[5];
    // Gets the second line whole, so RecvUntil did not read ahead and drop bytes meant for the
    // next call.
    ASSERT_TRUE(Connection->RecvExact(rest, sizeof rest));
    EXPECT_EQ(std::string(rest, sizeof rest), "two\r\n");
}

TEST_F(TcpConnection, RecvUntilWithinEndsAPeerThatTricklesPastTheLimit)
{
    std::string text;
    Client->Send("GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(Connection->RecvUntilWithin(text, "\r\n\r\n", 2048, 1000));
    EXPECT_EQ(text, "GET / HTTP/1.0\r\n\r\n");

    // One byte every 100 ms: each receive is well inside the 300 ms time-out.
    std::thread trickle([this] {
        // 30 bytes at 100 ms last about 3 seconds, longer than the 2500 ms bound below, so a call
        // that only ended when the bytes stopped would be noticed.
        for (int i = 0; i < 30 && Client->Fd >= 0; ++i) {
            if (send(Client->Fd, "x", 1, MSG_NOSIGNAL) != 1)
                return;
            SleepMs(100);
        }
    });
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(Connection->RecvUntilWithin(text, "\r\n\r\n", 2048, 1000));
    // Taken before the join, which may wait for the rest of the trickle and would spoil the
    // measurement.
    const uint32_t spent = GetTickCount() - start;
    trickle.join();
    EXPECT_GE(spent, 900u);
    EXPECT_LT(spent, 2500u) << "ended at the limit, not when the bytes stopped";
    EXPECT_FALSE(Connection->Open()) << "closed at once, not drained";

    Connect();
    const uint32_t silentStart = GetTickCount();
    // Here the overall limit of 5000 ms is out of reach, so only the 300 ms receive time-out can
    // end the call in time.
    EXPECT_FALSE(Connection->RecvUntilWithin(text, "\r\n", 100, 5000));
    EXPECT_LT(GetTickCount() - silentStart, 2500u) << "the receive time-out still ends a silent peer";
}

TEST_F(TcpConnection, ReceivesFailWhenThePeerClosesOrStaysSilent)
{
    char buffer[8];
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(Connection->RecvExact(buffer, sizeof buffer)) << "silent peer: the receive time-out";
    // The bound is a little under 300 ms to leave room for the coarseness of timer and clock.
    EXPECT_GE(GetTickCount() - start, 250u);
    Client->Send("abc");
    CloseClient();
    EXPECT_FALSE(Connection->RecvExact(buffer, sizeof buffer)) << "3 of 8 bytes, then the peer closed";
}

TEST_F(TcpConnection, SendAllGivesUpOnAPeerThatNeverReads)
{
    EXPECT_TRUE(Connection->SendString("hello\r\n"));
    char hello[7];
    // MSG_WAITALL waits for all 7 bytes, as a stream may deliver them in parts.
    ASSERT_EQ(recv(Client->Fd, hello, sizeof hello, MSG_WAITALL), static_cast<ssize_t>(sizeof hello));
    EXPECT_EQ(std::string(hello, sizeof hello), "hello\r\n");
    // 16 MiB is meant to exceed what the socket buffers hold, so the send has to wait for a client
    // that does not read.
    const std::string flood(16 << 20, 'x');
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(Connection->SendAll(flood.data(), flood.size()));
    EXPECT_LT(GetTickCount() - start, 10000u) << "each wait is bounded by the send time-out";
}

TEST_F(TcpConnection, DisconnectEndsWhenThePeerClosesOrAfterTheDrainLimit)
{
    // First the peer is already closed with bytes still unread, so the drain takes them in and
    // ends at the close.
    Client->Send("unread bytes");
    CloseClient();
    Connection->Disconnect();
    EXPECT_FALSE(Connection->Open());

    Connect();
    const uint32_t start = GetTickCount();
    Connection->Disconnect();
    // With the peer open and silent only the 300 ms drain limit ends the wait; 250 leaves room for
    // timer coarseness.
    EXPECT_GE(GetTickCount() - start, 250u) << "waited the drain limit for the silent peer";
    EXPECT_EQ(Client->ReadToEnd(), "") << "the peer saw the end of the stream";
}

TEST_F(TcpConnection, KnowsItsPeer)
{
    EXPECT_EQ(Connection->PeerAddress(), "127.0.0.1");
}
