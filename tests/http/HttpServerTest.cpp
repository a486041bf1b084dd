/*
 * Drives a THttpServer over real sockets and compares what the client receives with exact text.
 * Most servers here come from StartTestServer, often with handlers that answer with the parsed
 * request, so one reply shows both that a handler ran and what the parser made of the bytes.
 * Simple requests go through Exchange; tests that need control over pieces, half-closing, resets
 * or idle time hold a TRawClient. Objects that a handler captures by reference are declared before
 * the server, so that they outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

#include "http/HttpConnection.h"
#include "http/HttpServer.h"
#include "platform/Clock.h"
#include "tests/support/RawClient.h"
#include "tests/support/TestServer.h"
#include "tests/support/WaitUntil.h"

namespace {

// Echoes what the server parsed: "GET|index.htm|" + FormData.
void Echo(THttpConnection& Client)
{
    Client.SendString(Client.Request.Method + "|" + Client.Request.Path + "|" + Client.Request.FormData);
}

// With no linger an answered connection ends at once, so tests that are not about the wait do not
// pay for it. Tests of the wait or of the connection limit pass their own values.
std::unique_ptr<THttpServer> EchoServer(int LingerMs = 0, int MaxConnections = 100)
{
    return StartTestServer({.LingerMs = LingerMs, .MaxConnections = MaxConnections, .OnGet = Echo, .OnPost = Echo, .OnHead = Echo});
}

} // namespace

TEST(HttpServer, SettersIgnoreValuesOfZeroOrLess)
{
    THttpServer server;
    EXPECT_EQ(server.Port, 80);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_EQ(server.MaxConnections(), 100);
    EXPECT_EQ(server.SendTimeout(), 60);
    EXPECT_EQ(server.RecvTimeout(), 60);

    server.SetMaxConnections(0);
    server.SetSendTimeout(-5);
    server.SetRecvTimeout(0);
    EXPECT_EQ(server.MaxConnections(), 100);
    EXPECT_EQ(server.SendTimeout(), 60);
    EXPECT_EQ(server.RecvTimeout(), 60);

    server.SetMaxConnections(7);
    server.SetSendTimeout(10);
    server.SetRecvTimeout(3);
    // A refused value keeps the last accepted one, here 7, and does not bring back the default of
    // 100.
    server.SetMaxConnections(-1);
    EXPECT_EQ(server.MaxConnections(), 7);
    EXPECT_EQ(server.SendTimeout(), 10);
    EXPECT_EQ(server.RecvTimeout(), 3);
}

TEST(HttpServer, APortInUseFailsTheStart)
{
    const auto first = EchoServer();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Active());
    THttpServer second;
    second.Port = first->Port;
    second.SetMaxConnections(1);
    EXPECT_FALSE(second.StartServer());
    EXPECT_FALSE(second.Active());
    EXPECT_EQ(Exchange(first->Port, "GET /a.htm HTTP/1.0\r\n\r\n"), "GET|a.htm|") << "the first server still serves";
}

namespace {

struct TExchangeCase {
    const char* Name;
    std::string Request;
    // Empty when the server is expected to close the connection without answering.
    std::string Reply;
};

// Paths come out in lower case without the leading slash, and an empty one becomes index.htm. A
// query turns a GET into a POST, and a body is appended to the query with no separator: "x=1" and
// "p1=1" give "x=1p1=1". The 255-character limit on the target does not count its slash. The
// header limit counts the request line and the blank line: 17 bytes of request line, 3 of "X: "
// and 4 of line ends make 24, so 2024 filler characters reach exactly 2048.
const TExchangeCase ExchangeCases[] = {
    {"get", "GET /Dir/Page.HTML HTTP/1.0\r\n\r\n", "GET|dir/page.html|"},
    {"root", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", "GET|index.htm|"},
    {"head", "HEAD /index.htm HTTP/1.0\r\n\r\n", "HEAD|index.htm|"},
    {"query is a post", "GET /send.htm?p1=%2B7902&p2=Hi+there HTTP/1.0\r\n\r\n", "POST|send.htm|p1=%2B7902&p2=Hi+there"},
    {"post body", "POST /send.htm HTTP/1.0\r\nContent-Length: 4\r\n\r\np1=1", "POST|send.htm|p1=1"},
    {"post query and body", "POST /send.htm?x=1 HTTP/1.0\r\nContent-Length: 4\r\n\r\np1=1", "POST|send.htm|x=1p1=1"},
    {"body beyond the length stays unread", "POST /a HTTP/1.0\r\nContent-Length: 2\r\n\r\nabcdef", "POST|a|ab"},
    {"5000 bytes declared: dispatched unread", "POST /a HTTP/1.0\r\nContent-Length: 5000\r\n\r\nxyz", "POST|a|"},
    {"no version: no reply", "GET /\r\n\r\n", ""},
    {"unknown method: no reply", "OPTIONS / HTTP/1.0\r\n\r\n", ""},
    {"256-character target: no reply", "GET /" + std::string(256, 'a') + " HTTP/1.0\r\n\r\n", ""},
    {"255-character target", "GET /" + std::string(255, 'a') + " HTTP/1.0\r\n\r\n", "GET|" + std::string(255, 'a') + "|"},
    {"2048-byte header block", "GET /a HTTP/1.0\r\nX: " + std::string(2048 - 24, 'x') + "\r\n\r\n", "GET|a|"},
    {"2049-byte header block: no reply", "GET /a HTTP/1.0\r\nX: " + std::string(2049 - 24, 'x') + "\r\n\r\n", ""},
};

} // namespace

TEST(HttpServer, AnswersEachRequestOnce)
{
    // One server takes the whole table, so a refused request that damaged it would show in the
    // rows after it.
    const auto server = EchoServer();
    ASSERT_TRUE(server);
    for (const TExchangeCase& row : ExchangeCases)
        EXPECT_EQ(Exchange(server->Port, row.Request), row.Reply) << row.Name;
}

TEST(HttpServer, ReadsARequestThatArrivesInPieces)
{
    const auto server = EchoServer();
    ASSERT_TRUE(server);
    const std::string request = "POST /send.htm?x=1 HTTP/1.0\r\nHost: a\r\nContent-Length: 9\r\n\r\np1=1&p2=2";
    // The seed differs from run to run and is printed on failure, so that a failing split can be
    // repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 0; round < 5; ++round) {
        TRawClient client(server->Port);
        for (size_t at = 0; at < request.size();) {
            // Pieces are 1 to 7 bytes, cut to what is left, so a split can fall inside the blank
            // line, the length or the body.
            const size_t piece = std::min<size_t>(request.size() - at, random() % 7 + 1);
            client.Send(std::string_view(request).substr(at, piece));
            at += piece;
            // The pause gives the server a chance to read the pieces separately; sent back to
            // back, TCP could merge them.
            SleepMs(1);
        }
        EXPECT_EQ(client.ReadToEnd(), "POST|send.htm|x=1p1=1&p2=2") << "seed " << seed;
    }
}

TEST(HttpServer, AFailedBodyReadDispatchesNothing)
{
    std::atomic<int> calls{0};
    const auto server = StartTestServer({.OnPost = [&](THttpConnection&) { ++calls; }});
    ASSERT_TRUE(server);
    TRawClient client(server->Port);
    client.Send("POST /a HTTP/1.0\r\nContent-Length: 10\r\n\r\nabc");
    // Closing only the sending half ends the body after 3 of its 10 declared bytes, while the
    // client can still read whatever the server might answer.
    shutdown(client.Fd, SHUT_WR);
    EXPECT_EQ(client.ReadToEnd(), "");
    EXPECT_EQ(calls.load(), 0);
}

TEST(HttpServer, LingersFullyAfterAReplyThenWaitsForThePeer)
{
    const auto server = EchoServer(400);
    ASSERT_TRUE(server);
    TRawClient client(server->Port);
    // Taken before the request goes out, so the measured time covers the whole linger and can only
    // come out longer.
    const uint32_t start = GetTickCount();
    client.Send("GET /a HTTP/1.0\r\n\r\n");
    std::string reply;
    ASSERT_TRUE(client.WaitForEnd(5000, &reply));
    EXPECT_GE(GetTickCount() - start, 400u) << "the sending side closes only after the 400 ms wait";
    EXPECT_EQ(reply, "GET|a|");
    SleepMs(50);
    EXPECT_EQ(server->Connections(), 1) << "the server drains until the peer closes";
    close(client.Fd);
    // The system may hand out the closed descriptor's number again, so the client must not keep
    // it.
    client.Fd = -1;
    EXPECT_TRUE(WaitUntil([&] { return server->Connections() == 0; }));
}

TEST(HttpServer, APeerThatKeepsSendingAfterTheReplyIsDroppedAfterOneReceiveTimeout)
{
    const auto server = StartTestServer({.TimeoutSeconds = 1, .OnGet = Echo});
    ASSERT_TRUE(server);
    TRawClient client(server->Port);
    client.Send("GET /a HTTP/1.0\r\n\r\n");
    std::string reply;
    ASSERT_TRUE(client.WaitForEnd(5000, &reply));
    EXPECT_EQ(reply, "GET|a|");
    // Never closes, never pauses long enough for the receive time-out to end a single read.
    std::atomic<bool> stop{false};
    std::thread talker([&] {
        // MSG_NOSIGNAL makes a send to the dropped connection return an error, which ends the
        // loop, where SIGPIPE would kill the test process.
        while (!stop.load() && send(client.Fd, "x", 1, MSG_NOSIGNAL) == 1)
            SleepMs(20);
    });
    // An EXPECT, not an ASSERT: returning here would destroy a thread that is still joinable,
    // which terminates the process.
    EXPECT_TRUE(WaitUntil([&] { return server->Connections() == 0; }, 4000))
        << "the drain after the reply ends within one receive time-out";
    stop.store(true);
    talker.join();
}

TEST(HttpServer, AnUnansweredRequestIsClosedWithoutTheWait)
{
    // The linger is longer than the 2500 ms allowed below, so a connection that lingered would
    // fail the test.
    const auto server = EchoServer(3000);
    ASSERT_TRUE(server);
    for (const char* request : {"GET /\r\n\r\n", "GET /a HTTP/1.0\r\nX: y\r\n"}) {
        TRawClient client(server->Port);
        const uint32_t start = GetTickCount();
        client.Send(request);
        // The first request is complete and is refused for its missing version. The second has no
        // blank line, so the server would go on waiting for headers if the stream did not end.
        if (std::string_view(request).ends_with("y\r\n"))
            shutdown(client.Fd, SHUT_WR); // the peer ends before the blank line
        std::string reply;
        EXPECT_TRUE(client.WaitForEnd(2500, &reply)) << request;
        EXPECT_LT(GetTickCount() - start, 2500u) << request;
        EXPECT_EQ(reply, "") << request;
    }
}

TEST(HttpServer, RefusesConnectionsOverTheLimitWithoutAByte)
{
    const auto server = EchoServer(0, 2);
    ASSERT_TRUE(server);
    TRawClient first(server->Port), second(server->Port);
    // A connect can succeed before the server has accepted the connection, so the third client
    // must wait until both slots are counted. Neither client has sent anything: an idle connection
    // takes a slot too.
    ASSERT_TRUE(WaitUntil([&] { return server->Connections() == 2; }));
    TRawClient refused(server->Port);
    std::string bytes;
    EXPECT_TRUE(refused.WaitForEnd(2000, &bytes)) << "the third connection is closed at once";
    EXPECT_EQ(bytes, "");

    first.Send("GET /a HTTP/1.0\r\n\r\n");
    EXPECT_EQ(first.ReadToEnd(), "GET|a|");
    // The server drains until the peer closes, so reading the reply to its end does not yet free
    // the slot.
    close(first.Fd);
    first.Fd = -1;
    ASSERT_TRUE(WaitUntil([&] { return server->Connections() == 1; }));
    EXPECT_EQ(Exchange(server->Port, "GET /b HTTP/1.0\r\n\r\n"), "GET|b|") << "a freed slot serves again";
}

TEST(HttpServer, HandlersSeeThePeerAndTheirOwnConnection)
{
    THttpServer* running = nullptr;
    const auto server = StartTestServer({.OnGet = [&](THttpConnection& Client) {
        Client.SendString(Client.Request.PeerAddress + " " + std::to_string(running->Connections()));
    }});
    ASSERT_TRUE(server);
    // The handler is built before the server exists, so it reaches the server through this
    // pointer, which must be set before the first request.
    running = server.get();
    EXPECT_EQ(Exchange(server->Port, "GET / HTTP/1.0\r\n\r\n"), "127.0.0.1 1");
}

TEST(HttpServer, AFailingHandlerEndsOnlyItsConnection)
{
    const auto server = StartTestServer({.LingerMs = 3000, .OnGet = [](THttpConnection& Client) {
        if (Client.Request.Path == "fail")
            throw std::runtime_error("broken");
        Client.SendString("ok");
    }});
    ASSERT_TRUE(server);
    TRawClient failing(server->Port);
    const uint32_t start = GetTickCount();
    failing.Send("GET /fail HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(failing.WaitForEnd(2500));
    EXPECT_LT(GetTickCount() - start, 2500u) << "no wait after a failed handler";
    TRawClient next(server->Port);
    next.Send("GET /x HTTP/1.0\r\n\r\n");
    std::string reply;
    // The wait runs out with the connection still open, yet the reply has already arrived: the
    // linger delays the close, not the answer.
    EXPECT_FALSE(next.WaitForEnd(200, &reply)) << "an answered request lingers";
    EXPECT_EQ(reply, "ok");
}

TEST(HttpServer, APeerThatResetsOrNeverReadsDoesNotBlockTheNext)
{
    // Far larger than the socket buffers, so a peer that stops reading stalls it.
    const std::string LargeReply(64 << 20, 'z');
    std::atomic<int> failedSends{0};
    const auto server = StartTestServer({.TimeoutSeconds = 1, .OnGet = [&](THttpConnection& Client) {
        if (Client.Request.Path == "large" && !Client.SendString(LargeReply))
            ++failedSends;
        if (Client.Request.Path == "small")
            Client.SendString("small");
    }});
    ASSERT_TRUE(server);
    const int port = server->Port;

    TRawClient resetter(port);
    resetter.Send("GET /large HTTP/1.0\r\n\r\n");
    char some[1000];
    // Receiving the first bytes proves that the large send is under way, so the reset hits it in
    // the middle.
    ASSERT_GT(recv(resetter.Fd, some, sizeof some, 0), 0);
    resetter.Reset();

    TRawClient stalled(port);
    stalled.ShrinkReceiveBuffer();
    stalled.Send("GET /large HTTP/1.0\r\n\r\n");

    // Answered while the stalled client still holds its connection, so one blocked send does not
    // hold up other peers.
    EXPECT_EQ(Exchange(port, "GET /small HTTP/1.0\r\n\r\n"), "small");
    EXPECT_TRUE(WaitUntil([&] { return failedSends.load() == 2; }, 10000))
        << "the reset send fails, and the stalled one fails after the send time-out";
    close(stalled.Fd);
    stalled.Fd = -1;
    EXPECT_TRUE(WaitUntil([&] { return server->Connections() == 0; }));
}

TEST(HttpServer, SendFileOfAMissingFileSendsNothing)
{
    const auto server = StartTestServer({.OnGet = [](THttpConnection& Client) {
        // The exact reply also shows that SendFile put no bytes of its own on the connection
        // before it failed.
        Client.SendString(Client.SendFile("/nonexistent/qarn-test-file") ? "sent" : "not sent");
    }});
    ASSERT_TRUE(server);
    EXPECT_EQ(Exchange(server->Port, "GET / HTTP/1.0\r\n\r\n"), "not sent");
}
