#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Socket.h"
#include "platform/Thread.h"

// A thread that owns one blocking TCP socket: the listening socket of a server, or the
// accepted connection of a connection thread. Failures are reported as false.
class TTcpConnection : public TThread {
public:
    // A listener: the socket comes from Bind.
    TTcpConnection() = default;
    // A connection thread for an accepted socket, which it closes.
    explicit TTcpConnection(TSocket Accepted) : Socket(Accepted) {}
    ~TTcpConnection() override;

    int Port() const { return PortValue.load(); }
    void SetPort(int Value) { PortValue.store(Value); }
    int RecvTimeout() const { return RecvTimeoutMs.load(); }
    int SendTimeout() const { return SendTimeoutMs.load(); }
    // Milliseconds; 0 or less is ignored.
    void SetRecvTimeout(int Milliseconds);
    void SetSendTimeout(int Milliseconds);

protected:
    // A TCP socket bound to 0.0.0.0:Port.
    bool Bind();
    // Per-connection options: linger, receive and send time-outs.
    void ApplyOptions();
    bool RecvExact(char* Buffer, size_t Count);
    // Receives until Text ends with Terminator, which it includes; fails when a receive fails
    // or MaxLength bytes arrive without it. One byte per receive, so nothing after the
    // terminator is taken from the socket.
    bool RecvUntil(std::string& Text, std::string_view Terminator, size_t MaxLength);
    // Sends everything; each wait for room is bounded by the send time-out.
    bool SendAll(const char* Buffer, size_t Count);
    bool SendString(std::string_view Text);
    // Closes gracefully: shuts down sending, discards what the peer still sends until it
    // closes (at most one receive time-out in all), closes the socket.
    void Disconnect();

    TSocket Socket = InvalidSocket;

private:
    std::atomic<int> PortValue{0};
    std::atomic<int> RecvTimeoutMs{30000};
    std::atomic<int> SendTimeoutMs{30000};
};
