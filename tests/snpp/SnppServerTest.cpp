#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/SnppTestClient.h"
#include "platform/Clock.h"
#include "snpp/SnppServer.h"

namespace {

// Two spaces stand before "ready": the banner set below ends in one and the server adds another.
const std::string Greeting = "220 Qarn 1.0.2.80 - SNPP to SMS gateway  ready\r\n";

// Logins "admin qom"; numbers beginning with 7; sends always succeed.
void TestHandler(TSnppQuery& Query)
{
    switch (Query.Operation) {
    case TSnppOperation::Login:
        Query.Result = Query.LoginText == "admin qom" ? TSnppAnswer::Accepted : TSnppAnswer::Refused;
        return;
    case TSnppOperation::CheckPager:
        Query.Result = Query.PagerId.starts_with("7") ? TSnppAnswer::Accepted : TSnppAnswer::Refused;
        return;
    case TSnppOperation::Connect:
    case TSnppOperation::Send:
    case TSnppOperation::Activate:
    case TSnppOperation::Deactivate:
        // The result stays as the server preset it. The greeting and the "250" replies in these
        // tests depend on that preset being Accepted.
        return;
    }
}

class SnppServer : public testing::Test {
protected:
    void SetUp() override
    {
        Server = std::make_unique<TSnppServer>();
        Server->SetBanner("Qarn 1.0.2.80 - SNPP to SMS gateway ");
        Server->SetOnRequest(TestHandler);
    }

    // A failed ASSERT in here returns from Start only; the calling test goes on.
    void Start(int RecvTimeoutMs = 5000)
    {
        Server->SetRecvTimeout(RecvTimeoutMs);
        Port = StartOnFreePort(*Server);
        ASSERT_NE(Port, 0);
        ASSERT_TRUE(Server->Active());
    }

    void TearDown() override
    {
        EXPECT_TRUE(WaitNoConnections(*Server, 10000)) << "Connections returns to 0";
        Server.reset();
    }

    std::unique_ptr<TSnppServer> Server;
    int Port = 0;
};

struct TTranscript {
    const char* Name;
    std::string ClientBytes;
    std::string ServerBytes; // after the greeting, until the server closes
};

// Until a login succeeds, even QUIT is answered with 500. The longest line is 4000 bytes with its
// CR LF: 3998 + 2 still gets a reply, while 3999 bytes and the CR fill the limit without a
// complete CR LF, so the session ends and "MESS late" is not answered. In DATA input only a line
// holding a single dot ends the text; ".." and QUIT are part of it. A second PAGE is refused until
// RESET, which also drops the first number.
const std::vector<TTranscript> Transcripts = {
    {"page, message, send, quit",
     "LOGI admin qom\r\nPAGE 79021234567\r\nMESS Hello there\r\nSEND\r\nQUIT\r\n",
     "250 Login Accepted\r\n250 Pager ID Accepted\r\n250 Message OK\r\n250 Message Sent Successfully\r\n"},
    {"refused login, then QUIT is not a command",
     "LOGI admin QOM\r\nQUIT\r\nLOGI admin qom\r\nEXIT\r\n",
     "550 Error, Invalid LoginID or Password\r\n500 Error, Command Not Implemented\r\n250 Login Accepted\r\n"},
    {"DATA keeps lone LF, dot-dot and commands as text",
     "LOGI admin qom\r\nDATA\r\nline\none\r\n..\r\nQUIT\r\n.\r\nMESS x\r\nPAGE 7\r\nSEND\r\nquit\r\n",
     "250 Login Accepted\r\n354 Begin Input; End with <CRLF>'.'<CRLF>\r\n250 Message OK\r\n"
     "503 ERROR, Message Already Entered\r\n250 Pager ID Accepted\r\n250 Message Sent Successfully\r\n"},
    {"invalid pager, second recipient, reset",
     "LOGI admin qom\r\nPAGE 89\r\nPAGE 79\r\nPAGE 78\r\nRESET\r\nPAGE 78\r\nSEND\r\nEXIT\r\n",
     "250 Login Accepted\r\n550 Error, Invalid Pager ID\r\n250 Pager ID Accepted\r\n552 Max Recipients Exceeded\r\n"
     "250 RESET OK\r\n250 Pager ID Accepted\r\n503 Error, Pager ID or Message Incomplete\r\n"},
    {"activate and the longest line",
     "LOGI admin qom\r\nACTIVATE 12345\r\n" + std::string(3998, 'x') + "\r\nQUIT\r\n",
     "250 Login Accepted\r\n250 Number 12345 activated\r\n500 Error, Command Not Implemented\r\n"},
    {"4000 bytes without CR LF end the session", "LOGI admin qom\r\n" + std::string(3999, 'x') + "\r\nMESS late\r\n",
     "250 Login Accepted\r\n"},
    {"bytes after QUIT are never read", "LOGI admin qom\r\nQUIT\r\nMESS late\r\n", "250 Login Accepted\r\n"},
};

} // namespace

TEST_F(SnppServer, ServesSessionsByteForByte)
{
    Start();
    std::random_device seeds;
    for (const TTranscript& row : Transcripts) {
        // The seed differs from run to run and decides how the bytes are cut into pieces, as TCP
        // keeps no command boundaries. The trace prints it, so a failing split can be repeated.
        const uint32_t seed = seeds();
        SCOPED_TRACE(std::string(row.Name) + ", pieces seed " + std::to_string(seed));
        TSnppTestClient client(Port);
        ASSERT_TRUE(client.Connected());
        EXPECT_EQ(client.ReadLine(), Greeting);
        client.SendInPieces(row.ClientBytes, seed);
        EXPECT_EQ(client.ReadToEnd(), row.ServerBytes);
    }
}

TEST_F(SnppServer, DropsASilentClientAfterTheReceiveTimeout)
{
    Start(300);
    // The time-out has to work in both reading states: waiting for the login, and in the middle of
    // an unfinished DATA line.
    for (const std::string& before : {std::string(), std::string("LOGI admin qom\r\nDATA\r\nhalf a li")}) {
        SCOPED_TRACE(before.empty() ? "silent at login" : "silent during DATA input");
        TSnppTestClient client(Port);
        EXPECT_EQ(client.ReadLine(), Greeting);
        const uint32_t start = GetTickCount();
        client.Send(before);
        const std::optional<std::string> rest = client.ReadToEnd(5000);
        ASSERT_TRUE(rest.has_value()) << "the server closes";
        // The replies to LOGI and DATA may be in the rest; what must not appear is a confirmation
        // of the half-entered message.
        EXPECT_EQ(rest->find("250 Message OK"), std::string::npos);
        EXPECT_GE(GetTickCount() - start, 250u);
    }
}

TEST_F(SnppServer, KeepsTheCountUntilThePeerClosesOrOneTimeoutPassed)
{
    // A full second, so that the connection count below is read while the server is still waiting
    // for the client to close.
    Start(1000);
    TSnppTestClient client(Port);
    EXPECT_EQ(client.ReadLine(), Greeting);
    client.Send("LOGI admin qom\r\nQUIT\r\n");
    EXPECT_EQ(client.ReadToEnd(), "250 Login Accepted\r\n") << "QUIT gets no reply; the server shuts down its side";
    EXPECT_EQ(Server->Connections(), 1) << "the server waits for the client to close";
    const uint32_t start = GetTickCount();
    EXPECT_TRUE(WaitNoConnections(*Server));
    // The server began waiting before start was taken, so the bound is well under the 1000 ms
    // time-out.
    EXPECT_GE(GetTickCount() - start, 500u) << "until one receive time-out has passed";

    TSnppTestClient closing(Port);
    EXPECT_EQ(closing.ReadLine(), Greeting);
    closing.Close();
    // 300 ms is far below the receive time-out, so success here means that the close itself ended
    // the connection.
    EXPECT_TRUE(WaitNoConnections(*Server, 300)) << "a client that closes frees its thread at once";
}

TEST_F(SnppServer, ClosesClientsBeyondTheLimitWithoutAGreeting)
{
    Server->SetMaxConnections(2);
    Start();
    TSnppTestClient first(Port), second(Port);
    // Reading both greetings makes sure that the two places are taken before the third client
    // connects.
    EXPECT_EQ(first.ReadLine(), Greeting);
    EXPECT_EQ(second.ReadLine(), Greeting);
    EXPECT_EQ(Server->Connections(), 2);
    TSnppTestClient third(Port);
    EXPECT_EQ(third.ReadToEnd(), "") << "accepted and closed with no bytes";
    first.Close();
    second.Close();
    // The count has to fall first, or the fourth client could still be turned away by the limit of
    // 2.
    ASSERT_TRUE(WaitNoConnections(*Server));
    TSnppTestClient fourth(Port);
    EXPECT_EQ(fourth.ReadLine(), Greeting);
}

TEST_F(SnppServer, ServesManyClientsAtOnce)
{
    Start();
    std::vector<std::unique_ptr<TSnppTestClient>> clients;
    // 40 clients stay below the default limit of 100. All are connected before the first one
    // sends, so the sessions overlap.
    for (int i = 0; i < 40; ++i)
        clients.push_back(std::make_unique<TSnppTestClient>(Port));
    for (auto& client : clients)
        client->Send("LOGI admin qom\r\nPAGE 7\r\nMESS m\r\nSEND\r\nQUIT\r\n");
    for (auto& client : clients) {
        EXPECT_EQ(client->ReadToEnd(), Greeting +
                                           "250 Login Accepted\r\n250 Pager ID Accepted\r\n250 Message OK\r\n"
                                           "250 Message Sent Successfully\r\n");
        // Ends the server's wait for this client, which could otherwise last for the 5 s receive
        // time-out.
        client->Close();
    }
}

TEST_F(SnppServer, BacksOffWhileAcceptFailsAndRecovers)
{
    Start();
    {
        // One session first, so the listener and a connection thread have run (the sanitizers
        // check a new thread's type with a pipe, which needs a descriptor).
        TSnppTestClient first(Port);
        ASSERT_EQ(first.ReadLine(), Greeting);
    }
    ASSERT_TRUE(WaitNoConnections(*Server));
    // The client's socket exists before the limit; no descriptor number from the lowest free
    // one up is left, so once the client connects, every accept fails (EMFILE).
    const int client = socket(AF_INET, SOCK_STREAM, 0);
    // dup returns the lowest free number, and closing it frees it again. The limit is one above
    // the highest number allowed: if 10 is the lowest free one, a limit of 10 permits new
    // descriptors only up to 9.
    const int lowestFree = dup(0);
    close(lowestFree);
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // Only the soft limit changes; the hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes the connection in the listener's queue even while accept fails. The
    // result is only stored here, because an ASSERT would leave the test with the descriptor limit
    // still lowered.
    const bool connected = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    timespec before{}, after{};
    // This clock adds up the CPU time of all threads in the process. Sleeping costs next to none,
    // while a loop retrying without a pause would use up to about 500 ms in this interval.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    SleepMs(500);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(connected);
    const double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 150.0) << "a failing accept must not spin";
    std::string greeting(Greeting.size(), '\0');
    // MSG_WAITALL keeps recv waiting for the full length, so a greeting that arrives in pieces is
    // not taken for a short one.
    EXPECT_EQ(recv(client, greeting.data(), greeting.size(), MSG_WAITALL), static_cast<ssize_t>(Greeting.size()));
    EXPECT_EQ(greeting, Greeting) << "served once descriptors are free again";
    close(client);
}

TEST_F(SnppServer, APortInUseFailsTheStart)
{
    Start();
    TSnppServer second;
    second.SetPort(Port);
    EXPECT_FALSE(second.Start());
    EXPECT_FALSE(second.Active());
}

TEST_F(SnppServer, IgnoresLimitsOfZeroOrLess)
{
    TSnppServer& server = *Server;
    EXPECT_EQ(server.Port(), 444);
    EXPECT_EQ(server.MaxConnections(), 100);
    EXPECT_EQ(server.RecvTimeout(), 30000);
    EXPECT_EQ(server.SendTimeout(), 30000);
    // 7 differs from the default of 100, so finding it again afterwards shows that a rejected
    // value keeps the last setting and does not restore the default.
    server.SetMaxConnections(7);
    for (int value : {0, -5}) {
        server.SetMaxConnections(value);
        server.SetRecvTimeout(value);
        server.SetSendTimeout(value);
    }
    EXPECT_EQ(server.MaxConnections(), 7);
    EXPECT_EQ(server.RecvTimeout(), 30000);
    EXPECT_EQ(server.SendTimeout(), 30000);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.Connections(), 0);
}

// The program's own receive time-out, at its full length.
TEST(SnppServerFullTimeout, DropsASilentClientAfterThirtySeconds)
{
    // Neither a receive time-out nor a handler is set: the default of 30000 ms applies, and the
    // client is greeted all the same.
    TSnppServer server;
    server.SetBanner("b ");
    const int port = StartOnFreePort(server);
    ASSERT_NE(port, 0);
    TSnppTestClient client(port);
    EXPECT_EQ(client.ReadLine(), "220 b  ready\r\n");
    const uint32_t start = GetTickCount();
    // The client waits up to 40 s, longer than the server's time-out, so the end of the stream
    // comes from the server.
    EXPECT_EQ(client.ReadToEnd(40000), "");
    const uint32_t waited = GetTickCount() - start;
    EXPECT_GE(waited, 29900u);
    EXPECT_LT(waited, 38000u);
    // Closing spares the server a further wait for this peer, so the count can reach 0 quickly.
    client.Close();
    EXPECT_TRUE(WaitNoConnections(server));
}
