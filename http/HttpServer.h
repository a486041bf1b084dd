#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "platform/Socket.h"
#include "platform/Thread.h"

class THttpConnection;

// A page dispatcher; runs on the connection's own thread.
using THttpHandler = std::function<void(THttpConnection&)>;

// The HTTP listener: one listening socket on the wildcard address, one self-freeing
// THttpConnection thread per accepted connection, at most MaxConnections at once.
class THttpServer : public TThread {
public:
    // LingerMs: how long a connection stays open after its reply (400 in the program).
    explicit THttpServer(int LingerMs = 400);
    // Stops listening and waits until every connection has ended. The program never
    // destroys its server; tests do.
    ~THttpServer() override;

    // Seconds, or a count; a value of 0 or less is ignored.
    void SetRecvTimeout(int Seconds);
    void SetSendTimeout(int Seconds);
    void SetMaxConnections(int Count);

    // Binds Port, listens (backlog 5) and starts the listener thread; false when the port
    // cannot be bound or listened on.
    bool StartServer();

    bool Active() const { return ActiveFlag.load(); }
    int Connections() const { return ConnectionCount.load(); }
    int MaxConnections() const { return MaxConnectionCount; }
    int SendTimeout() const { return SendTimeoutSeconds; }
    int RecvTimeout() const { return RecvTimeoutSeconds; }

    // Set before StartServer.
    int Port = 80;
    std::string ServerName; // the Server field of every reply: "Qarn Server 1.0.0.1"
    THttpHandler OnGet;  // GET without a query
    THttpHandler OnPost; // POST, and GET with a query
    THttpHandler OnHead;

protected:
    void Execute() override;

private:
    friend class THttpConnection;
    void Admit(TSocket Connection);

    const int LingerMs;
    TSocket Socket = InvalidSocket;
    std::atomic<bool> ActiveFlag{false};
    int SendTimeoutSeconds = 60;
    int RecvTimeoutSeconds = 60;
    // Starts at the setting's default, so a stored limit of 0 or less (ignored) never leaves a
    // listener that refuses every connection while it reports itself started.
    int MaxConnectionCount = 100;
    // Connection threads that have started and not yet ended (the limit test reads it).
    std::atomic<int> ConnectionCount{0};
    // THttpConnection objects handed a connection and not yet done with this server.
    std::atomic<int> ClientCount{0};
};
