#pragma once
#include <atomic>
#include <string>

#include "net/TcpListener.h"
#include "snpp/SnppQuery.h"
#include "snpp/SnppWire.h"

// The paging service's listener: accepts connections on Port (backlog 128) and serves each
// on its own self-freeing thread (TSnppConnection), up to MaxConnections at once; its sockets
// linger on close. Configure it, then Start.
class TSnppServer {
public:
    TSnppServer();

    // Binds and listens once; the system's error (and never active) when either fails.
    TStatus Start() { return Listener.Start(Port()); }
    bool Active() const { return Listener.Active(); }

    int Port() const { return PortValue.load(); }
    void SetPort(int Value) { PortValue.store(Value); }
    // Milliseconds, or a count; 0 or less is ignored.
    int RecvTimeout() const { return Listener.RecvTimeoutMs(); }
    int SendTimeout() const { return Listener.SendTimeoutMs(); }
    void SetRecvTimeout(int Milliseconds) { Listener.SetRecvTimeoutMs(Milliseconds); }
    void SetSendTimeout(int Milliseconds) { Listener.SetSendTimeoutMs(Milliseconds); }
    // Within which each line, a DATA line too, must arrive; 0 or less is ignored.
    int LineTimeMs() const { return LineTime.load(); }
    void SetLineTimeMs(int Milliseconds);
    int MaxConnections() const { return Listener.MaxConnections(); }
    void SetMaxConnections(int Value) { Listener.SetMaxConnections(Value); }
    // Connections served now.
    int Connections() const { return Listener.Connections(); }

    // Set before Start; read by every connection thread.
    const std::string& Banner() const { return BannerText; }
    void SetBanner(std::string Value) { BannerText = std::move(Value); }
    size_t MaxMessage() const { return MaxMessageBytes; }
    void SetMaxMessage(size_t Bytes) { MaxMessageBytes = Bytes; }
    const TSnppHandler& OnRequest() const { return Handler; }
    void SetOnRequest(TSnppHandler Value) { Handler = std::move(Value); }

private:
    std::atomic<int> PortValue{444};
    std::atomic<int> LineTime{10000};
    std::string BannerText;
    TSnppHandler Handler;
    size_t MaxMessageBytes = SnppWire::DefaultMaxMessage;
    // Last, so that destroying the server first stops it and waits for its connections, which
    // read the banner and the handler.
    TTcpListener Listener;
};
