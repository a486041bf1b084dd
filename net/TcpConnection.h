#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Socket.h"

// One accepted TCP connection, used by the one thread that serves it: receives bounded by the
// socket's receive time-out, sends bounded by the send time-out, and a graceful close.
// Failures are reported as false.
class TTcpConnection {
public:
    // Owns Accepted from here on. RecvTimeoutMs is the socket's receive time-out; SendTimeoutMs
    // bounds each wait for room in the socket; DrainLimitMs bounds the drain of Disconnect.
    TTcpConnection(TSocket Accepted, int RecvTimeoutMs, int SendTimeoutMs, int DrainLimitMs);
    // Closes the socket unless Disconnect did.
    ~TTcpConnection();
    TTcpConnection(const TTcpConnection&) = delete;
    TTcpConnection& operator=(const TTcpConnection&) = delete;

    bool RecvExact(char* Buffer, size_t Count);
    // Receives until Text ends with Terminator, which it includes; fails when a receive fails
    // or MaxLength bytes arrive without it. One byte per receive, so nothing after the
    // terminator is taken from the socket. An empty Terminator receives exactly MaxLength.
    bool RecvUntil(std::string& Text, std::string_view Terminator, size_t MaxLength);
    // As RecvUntil with a terminator, and fails as well once WithinMs have passed since the
    // call: a peer that trickles bytes cannot hold the connection past it. A peer that ran out
    // of time (or stayed silent) is closed at once, without the drain of Disconnect.
    bool RecvUntilWithin(std::string& Text, std::string_view Terminator, size_t MaxLength, int WithinMs);
    bool SendAll(const void* Buffer, size_t Count);
    bool SendString(std::string_view Text);
    // Shuts down sending, discards what the peer still sends until it closes (at most the
    // drain limit in all), closes the socket.
    void Disconnect();

    // "a.b.c.d" of the peer, or empty.
    std::string PeerAddress() const;
    bool Open() const { return Socket != InvalidSocket; }

private:
    using TClock = std::chrono::steady_clock;

    bool ScanUntil(std::string& Text, std::string_view Terminator, size_t MaxLength,
                   std::optional<TClock::time_point> Deadline);
    void Close();
    // True when a byte is ready before Deadline and within the receive time-out.
    bool WaitUntil(TClock::time_point Deadline) const;

    TSocket Socket;
    const int RecvTimeoutMs;
    const int SendTimeoutMs;
    const int DrainLimitMs;
};
