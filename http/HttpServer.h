#pragma once
#include <atomic>
#include <functional>
#include <string>

#include "http/HttpRequest.h"
#include "net/TcpListener.h"

class THttpConnection;

// A page dispatcher; runs on the connection's own thread.
using THttpHandler = std::function<void(THttpConnection&)>;

// The HTTP listener: one listening socket on the wildcard address or BindAddress (backlog 5), one
// self-freeing connection thread at the lowest priority per accepted connection, at most
// MaxConnections at once; a connection whose time-outs cannot be set is refused like one over
// the limit.
class THttpServer {
public:
    // LingerMs: how long a connection stays open after its reply (400 in the program).
    explicit THttpServer(int LingerMs = 400);

    // Seconds, or a count; a value of 0 or less is ignored.
    void SetRecvTimeout(int Seconds);
    void SetSendTimeout(int Seconds);
    void SetMaxConnections(int Count) { Listener.SetMaxConnections(Count); }
    // Seconds within which the request line and headers must arrive; 0 or less is ignored.
    void SetRequestTime(int Seconds);
    int RequestTimeMs() const { return RequestTime.load(); }

    // Binds Port, listens and starts accepting; the system's error when the port cannot be
    // bound or listened on.
    TStatus StartServer() { return Listener.Start(Port, BindAddress); }

    bool Active() const { return Listener.Active(); }
    int Connections() const { return Listener.Connections(); }
    int MaxConnections() const { return Listener.MaxConnections(); }
    int SendTimeout() const { return Listener.SendTimeoutMs() / 1000; }
    int RecvTimeout() const { return Listener.RecvTimeoutMs() / 1000; }

    // Set before StartServer.
    int Port = 80;
    std::string BindAddress; // IPv4 dotted quad; empty for every address
    TJsonBodyRule JsonBodies; // none by default
    std::string ServerName; // the Server field of every reply: "Qarn Server 1.0.0.1"
    THttpHandler OnGet;  // GET without a query
    THttpHandler OnPost; // POST, and GET with a query
    THttpHandler OnHead;

private:
    void Serve(TTcpConnection& Connection) const;

    const int LingerMs;
    std::atomic<int> RequestTime{10000};
    // Last, so that destroying the server first stops it and waits for its connections, which
    // use the handlers. The program never destroys its server; tests do.
    TTcpListener Listener;
};
