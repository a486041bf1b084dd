/*
 * Listens on a loopback port and lets a thread accept one connection, cut its bytes into requests
 * and answer them. Each request is stored and its status taken under Lock, then waiters are woken
 * and the reply is sent. The test's thread reaches the plan and the stored requests under the same
 * lock. Once that one connection ends, no other is accepted.
 */
#include "tests/support/WebhookReceiver.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/support/RawClient.h"

namespace {

constexpr int LongWaitMs = 10'000; // a client that stops for this long is gone

// The name is matched in exactly this spelling and 16 is its length with the colon and space;
// std::stoul stops at the CR after the digits. A head without it counts as having no body.
size_t ContentLength(const std::string& Head)
{
    const size_t at = Head.find("Content-Length: ");
    return at == std::string::npos ? 0 : std::stoul(Head.substr(at + 16));
}

} // namespace

TWebhookReceiver::TWebhookReceiver()
{
    // Another process can take the port between FreePort and the bind, so a failed bind or listen
    // tries a new one, up to 20 times.
    for (int attempt = 0; attempt < 20 && Listener == InvalidSocket; ++attempt) {
        Port = FreePort();
        if (TSystemResult<TSocket> bound = CreateBoundTcpSocket(Port, "127.0.0.1"); bound) {
            Listener = bound.Value();
            if (!ListenOrClose(Listener, 4))
                Listener = InvalidSocket;
        }
    }
    EXPECT_NE(Listener, InvalidSocket) << "no free port for the receiver";
    // Started last, when Port and Listener are settled and the members it shares are constructed.
    Acceptor = std::thread([this] { Accept(); });
}

TWebhookReceiver::~TWebhookReceiver()
{
    (void)ShutdownSocket(Listener); // wakes the acceptor when no client came
    // With a client still connected this waits until it closes or has been idle for LongWaitMs, as
    // the shutdown touches just the listener.
    Acceptor.join();
    CloseSocket(Listener);
}

std::string TWebhookReceiver::Url() const { return "http://127.0.0.1:" + std::to_string(Port) + "/hook"; }

void TWebhookReceiver::Plan(std::deque<int> Statuses)
{
    // Replaces what was left of an earlier plan. After Plan({500, 200}) the replies are 500, 200
    // and then 200 again.
    std::lock_guard hold(Lock);
    Answers = std::move(Statuses);
}

std::vector<TWebhookReceiver::TRequest> TWebhookReceiver::Requests()
{
    std::lock_guard hold(Lock);
    return Kept;
}

std::optional<TWebhookReceiver::TRequest> TWebhookReceiver::WaitPast(size_t Seen, int TimeoutMs)
{
    std::unique_lock hold(Lock);
    if (!Came.wait_for(hold, std::chrono::milliseconds(TimeoutMs), [&] { return Kept.size() > Seen; }))
        return std::nullopt;
    // The newest request, not the one after Seen: with Seen 1 and three kept, it is the third.
    return Kept.back();
}

void TWebhookReceiver::Accept()
{
    const TSystemResult<TSocket> connection = AcceptSocket(Listener);
    if (!connection)
        return;
    Serve(connection.Value());
    CloseSocket(connection.Value());
}

// Requests on one connection until the client closes it or stops for LongWaitMs.
void TWebhookReceiver::Serve(TSocket Connection)
{
    std::string got;
    char buffer[4096];
    while (WaitSocketReadable(Connection, LongWaitMs)) {
        const TSystemResult<size_t> n = RecvSocket(Connection, buffer, sizeof buffer);
        if (!n || n.Value() == 0)
            return;
        got.append(buffer, n.Value());
        // One read may bring several requests or part of one. A head of 60 bytes with a body of 5
        // needs 60 + 4 + 5 = 69 bytes; with fewer, the loop leaves them in got for the next read.
        for (size_t end = got.find("\r\n\r\n"); end != std::string::npos; end = got.find("\r\n\r\n")) {
            const size_t length = ContentLength(got.substr(0, end));
            if (got.size() < end + 4 + length)
                break;
            Answer(Connection, {got.substr(0, end), got.substr(end + 4, length), NowMs(), std::chrono::steady_clock::now()});
            got.erase(0, end + 4 + length);
        }
    }
}

void TWebhookReceiver::Answer(TSocket Connection, TRequest Request)
{
    int status = 200;
    {
        // Stored before the reply goes out, so a client that has its answer finds its request in
        // Requests(). The lock ends before the send, which may block.
        std::lock_guard hold(Lock);
        Kept.push_back(std::move(Request));
        if (!Answers.empty()) {
            status = Answers.front();
            Answers.pop_front();
        }
    }
    Came.notify_all();
    const std::string reply = "HTTP/1.1 " + std::to_string(status) + " Planned\r\nContent-Length: 0\r\n\r\n";
    EXPECT_TRUE(SendAllOnSocket(Connection, reply.data(), reply.size(), LongWaitMs));
}
