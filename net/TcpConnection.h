#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Socket.h"

// One accepted TCP connection, used by the one thread that serves it: receives bounded by the
// socket's receive time-out, sends bounded by the send time-out, and a graceful close.
// Failures are reported as false.
class TTcpConnection {
public:
    // Owns Accepted from here on. SendTimeoutMs bounds each wait for room in the socket;
    // DrainLimitMs bounds the drain of Disconnect.
    TTcpConnection(TSocket Accepted, int SendTimeoutMs, int DrainLimitMs);
    // Closes the socket unless Disconnect did.
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    bool RecvExact(char* Buffer, size_t Count);
    // Receives until Text ends with Terminator, which it includes; fails when a receive fails
    // or MaxLength bytes arrive without it. One byte per receive, so nothing after the
    // terminator is taken from the socket. An empty Terminator receives exactly MaxLength.
    bool RecvUntil(std::string& Text, std::string_view Terminator, size_t MaxLength);
    bool SendAll(const void* Buffer, size_t Count);
    bool SendString(std::string_view Text);
    // Shuts down sending, discards what the peer still sends until it closes (at most the
    // drain limit in all), closes the socket.
    void Disconnect();

    // "a.b.c.d" of the peer, or empty.
    std::string PeerAddress() const;
    bool Open() const { return Socket != InvalidSocket; }

private:
    TSocket Socket;
    const int SendTimeoutMs;
    const int DrainLimitMs;
};
