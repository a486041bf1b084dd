#pragma once
#include <string>
#include <string_view>

// A blocking loopback client for byte-exact exchanges with a server under test.
class TRawClient {
public:
    explicit TRawClient(int Port);
    ~TRawClient();
    TRawClient(const TRawClient&) = delete;
    TRawClient& operator=(const TRawClient&) = delete;

    bool Connected() const { return Fd >= 0; }
    void Send(std::string_view Bytes);
    // Everything the server sends until it closes its side (or TimeoutMs passes).
    std::string ReadToEnd(int TimeoutMs = 5000);
    // True when the server closed its side within TimeoutMs; Received gets what came first.
    bool WaitForEnd(int TimeoutMs, std::string* Received = nullptr);
    // Closes with a reset instead of an orderly end.
    void Reset();
    // Makes the receive buffer small so a server's sends soon stall.
    void ShrinkReceiveBuffer();

    int Fd = -1;
};

// Sends Request on a new connection and returns the whole reply.
std::string Exchange(int Port, std::string_view Request);

// A TCP port that was free on the wildcard address a moment ago.
int FreePort();
