/*
 * Exercises the blocking receive, send and disconnect operations of TTcpConnection over a real TCP
 * connection. The fixture listens on a port picked by the system, connects a test client to it and
 * hands the accepted socket to a probe that makes the operations callable. Client and probe are
 * driven from one thread, so a test sends or closes on the client side first and then calls the
 * probe. Where the client stays silent or does not read, the probe's call has to end through its
 * 300 ms time-outs.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "tests/support/SnppTestClient.h"
#include "platform/Clock.h"
#include "net/TcpConnection.h"

namespace {

// The socket operations of one accepted connection, called from the test's own thread.
class TProbe : public TTcpConnection {
public:
    using TTcpConnection::TTcpConnection;
    using TTcpConnection::ApplyOptions;
    using TTcpConnection::Disconnect;
    using TTcpConnection::RecvExact;
    using TTcpConnection::RecvUntil;
    using TTcpConnection::SendAll;
    using TTcpConnection::SendString;
    bool Open() const { return Socket != InvalidSocket; }

protected:
    // Nothing to run here, since the tests call the operations directly.
    void Execute() override {}
};

// A connected pair: the test's client and the probe owning the accepted side, with time-outs
// of 300 ms.
class MyTcpTest : public testing::Test {
protected:
    void SetUp() override { Connect(); }

    // A fresh pair, replacing the one before.
    void Connect()
    {
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        const TSocket listener = CreateBoundTcpSocket(0).ValueOr(InvalidSocket);
        ASSERT_NE(listener, InvalidSocket);
        ASSERT_TRUE(ListenSocket(listener, 1));
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        // Connecting before the accept works on a single thread because the kernel completes the
        // handshake for a listening socket and queues the connection.
        Client = std::make_unique<TSnppTestClient>(ntohs(address.sin_port));
        ASSERT_TRUE(Client->Connected());
        Probe = std::make_unique<TProbe>(AcceptSocket(listener).ValueOr(InvalidSocket));
        CloseSocket(listener);
        Probe->SetRecvTimeout(300);
        Probe->SetSendTimeout(300);
        Probe->ApplyOptions();
    }

    std::unique_ptr<TSnppTestClient> Client;
    std::unique_ptr<TProbe> Probe;
};

} // namespace

TEST_F(MyTcpTest, RecvUntilStopsAtTheTerminatorOrTheLimit)
{
    struct TRow {
        const char* Name;
        std::string Sent;
        std::string Terminator;
        // Max counts the terminator too: 3998 + 2 bytes fit in 4000, while 3999 + 2 = 4001 do not.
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
        // A fresh pair for each row, because a row may leave bytes unread, such as "ef" after the
        // maximum of 4, and they would run into the next row.
        Connect();
        Client->Send(row.Sent);
        // The old content shows that a successful call replaces the string: with a maximum of 0 it
        // must come back empty.
        std::string text = "old";
        EXPECT_EQ(Probe->RecvUntil(text, row.Terminator, row.Max), row.Ok);
        if (row.Ok) {
            EXPECT_EQ(text, row.Text);
        }
    }
}

TEST_F(MyTcpTest, TakesNothingAfterTheTerminator)
{
    Client->Send("one\r\ntwo\r\n");
    std::string text;
    ASSERT_TRUE(Probe->RecvUntil(text, "\r\n", 100));
    EXPECT_EQ(text, "one\r\n");
    // Exactly the 5 bytes of "two\r\n". Had RecvUntil read ahead and kept them, this call would
    // find nothing and time out.
    char rest[5];
    ASSERT_TRUE(Probe->RecvExact(rest, sizeof rest));
    EXPECT_EQ(std::string(rest, sizeof rest), "two\r\n");
}

TEST_F(MyTcpTest, ReceivesFailWhenThePeerClosesOrStaysSilent)
{
    char buffer[8];
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(Probe->RecvExact(buffer, sizeof buffer)) << "silent peer: the receive time-out";
    // The bound lies 50 ms under the time-out to allow for coarse ticks. The unsigned difference
    // stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 250u);
    Client->Send("abc");
    Client->Close();
    EXPECT_FALSE(Probe->RecvExact(buffer, sizeof buffer)) << "3 of 8 bytes, then the peer closed";
}

TEST_F(MyTcpTest, SendAllGivesUpOnAPeerThatNeverReads)
{
    EXPECT_TRUE(Probe->SendString("hello\r\n"));
    EXPECT_EQ(Client->ReadLine(), "hello\r\n");
    // 16 MiB is meant to be more than the socket buffers of both ends take up, so SendAll has to
    // block on the client that does not read.
    const std::string flood(16 << 20, 'x');
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(Probe->SendAll(flood.data(), flood.size()));
    EXPECT_LT(GetTickCount() - start, 10000u) << "each wait is bounded by the send time-out";
}

TEST_F(MyTcpTest, DisconnectEndsWhenThePeerClosesOrAfterOneTimeout)
{
    Client->Send("unread bytes");
    Client->Close();
    Probe->Disconnect();
    EXPECT_FALSE(Probe->Open());

    // This time the peer stays open and silent, so only the receive time-out can end the wait in
    // Disconnect.
    Connect();
    const uint32_t start = GetTickCount();
    Probe->Disconnect();
    EXPECT_GE(GetTickCount() - start, 250u) << "waited one receive time-out for the silent peer";
    EXPECT_EQ(Client->ReadToEnd(), "") << "the peer saw the end of the stream";
}
