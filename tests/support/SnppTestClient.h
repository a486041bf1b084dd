#pragma once
#include <cstdint>
#include <optional>
#include <string>

class TSnppServer;

// A plain TCP client on 127.0.0.1 for the paging server's tests and benchmark.
class TSnppTestClient {
public:
    explicit TSnppTestClient(int Port);
    ~TSnppTestClient();
    bool Connected() const { return Fd >= 0; }

    // Writes Bytes in pieces of random size (from Seed), each its own write.
    void SendInPieces(const std::string& Bytes, uint32_t Seed);
    void Send(const std::string& Bytes);
    // One line with its CR LF, or empty when the server closed or nothing came in TimeoutMs.
    std::optional<std::string> ReadLine(int TimeoutMs = 5000);
    // Everything until the server closes; nullopt when it did not close within TimeoutMs.
    std::optional<std::string> ReadToEnd(int TimeoutMs = 5000);
    void Close();

private:
    int Fd = -1;
    std::string Pending; // received after the last line handed out
};

// Starts Server on a port that was free a moment ago; retries a few times. Returns the port.
int StartOnFreePort(TSnppServer& Server);
// Waits until Server.Connections() is 0; false after TimeoutMs.
bool WaitNoConnections(const TSnppServer& Server, int TimeoutMs = 5000);
