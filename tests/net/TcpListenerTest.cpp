/*
 * Holds connections open on a real listener to check its connection limit and its destruction.
 * THeldListener's handler counts itself in Served, sends one byte and then loops until Released is
 * set, so the test thread decides how long a connection occupies a place. One test overfills the
 * listener and sorts clients by what they received; the other destroys the listener on a second
 * thread while a handler is still looping.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "net/TcpListener.h"
#include "platform/Clock.h"
#include "tests/support/RawClient.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr TTcpListenerRules Rules = {
    .Backlog = 16,
    .ConnectionPriority = TThreadPriority::Normal,
    .TimeoutMs = 5000,
    .OobInline = false,
    .LingerOnClose = false,
    .RefuseWithoutOptions = true,
};

// A listener on a free port whose connections send "x" and then wait until Released.
struct THeldListener {
    std::atomic<bool> Released{false};
    std::atomic<int> Served{0};
    std::unique_ptr<TTcpListener> Listener;
    int Port = 0;

    explicit THeldListener(int MaxConnections)
    {
        Listener = std::make_unique<TTcpListener>(Rules, [this](TTcpConnection& Connection) {
            ++Served;
            Connection.SendString("x");
            while (!Released.load())
                SleepMs(2);
        });
        Listener->SetMaxConnections(MaxConnections);
        // Start can fail on a port, so up to 20 are tried. Port stays 0 if none works, which the
        // tests assert against first.
        for (int attempt = 0; attempt < 20 && Port == 0; ++attempt) {
            const int port = FreePort();
            if (Listener->Start(port))
                Port = port;
        }
    }
    // Must come before the members are destroyed: Listener goes before the atomics its handlers
    // use, and its destruction waits for handlers that loop until Released is true.
    ~THeldListener() { Released.store(true); }
};

} // namespace

TEST(TcpListener, ABurstOfClientsGetsNoMoreThanTheLimit)
{
    THeldListener held(2);
    ASSERT_NE(held.Port, 0);
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < 8; ++i)
        clients.push_back(std::make_unique<TRawClient>(held.Port));
    int served = 0, refused = 0;
    for (auto& client : clients) {
        std::string bytes;
        // A refused connection ends within 300 ms, while a served one stays open, so running out
        // of time here means served.
        if (client->WaitForEnd(300, &bytes)) {
            EXPECT_EQ(bytes, "") << "a refused client gets no byte";
            ++refused;
        } else {
            EXPECT_EQ(bytes, "x");
            ++served;
        }
    }
    EXPECT_EQ(served, 2);
    EXPECT_EQ(refused, 6);
    EXPECT_EQ(held.Served.load(), 2);
    EXPECT_EQ(held.Listener->Connections(), 2);
}

TEST(TcpListener, DestroyingWaitsForTheConnectionsStillServed)
{
    THeldListener held(5);
    ASSERT_NE(held.Port, 0);
    TRawClient client(held.Port);
    ASSERT_TRUE(WaitUntil([&] { return held.Served.load() == 1; }));
    std::future<void> destroyed = std::async(std::launch::async, [&] { held.Listener.reset(); });
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "a connection is still being served";
    held.Released.store(true);
    close(client.Fd); // the drain after serving ends when the peer closes
    client.Fd = -1;
    EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
