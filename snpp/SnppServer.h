#pragma once
#include <atomic>
#include <string>

#include "net/TcpConnection.h"
#include "snpp/SnppQuery.h"

// The paging service's listener: accepts connections on Port and serves each on its own
// self-freeing thread (TSnppConnection), up to MaxConnections at once. Configure it, then Start.
class TSnppServer : public TTcpConnection {
public:
    TSnppServer();
    // Stops the accept loop; connection threads must have ended (Connections() == 0).
    ~TSnppServer() override;

    // Binds and listens once; false (and never active) when either fails.
    bool Start();
    bool Active() const { return ActiveFlag.load(); }

    int MaxConnections() const { return MaxConnectionsValue.load(); }
    // 0 or less is ignored.
    void SetMaxConnections(int Value);
    // Connection threads running now.
    int Connections() const { return ConnectionCount.load(); }

    // Set before Start; read by every connection thread.
    const std::string& Banner() const { return BannerText; }
    void SetBanner(std::string Value) { BannerText = std::move(Value); }
    const TSnppHandler& OnRequest() const { return Handler; }
    void SetOnRequest(TSnppHandler Value) { Handler = std::move(Value); }

    // Called by a connection thread as its last act on the server.
    void ConnectionEnded() { ConnectionCount.fetch_sub(1); }

protected:
    void Execute() override;

private:
    void Admit(TSocket Accepted);

    std::atomic<bool> ActiveFlag{false};
    std::atomic<int> MaxConnectionsValue{100};
    std::atomic<int> ConnectionCount{0};
    std::string BannerText;
    TSnppHandler Handler;
};
