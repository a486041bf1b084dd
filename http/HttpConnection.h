#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "http/HttpRequest.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

class THttpServer;

// One connection, one request, one reply: reads and parses the request, calls the
// server's handler for its method, lingers, closes and frees itself. Handlers read the
// request fields and answer through the send operations.
class THttpConnection : public TThread, public THttpRequest {
public:
    // Owns Connection from here on.
    THttpConnection(THttpServer& Server, TSocket Connection);
    ~THttpConnection() override = default;

    // Receives exactly Count bytes into Text; false on an error, a time-out or an early close.
    bool ReadExact(std::string& Text, int Count);
    // Receives one byte per call until Text ends with Delimiter (true) or Limit bytes came
    // without it (false), so nothing after the delimiter leaves the socket.
    bool ReadUntil(std::string& Text, std::string_view Delimiter, size_t Limit);

    // Each waits at most the send time-out for room in the socket; false on a failure.
    bool SendData(const void* Buffer, size_t Count);
    bool SendString(std::string_view Text);
    // Sends the file at FileName in 8192-byte pieces; a file that cannot be opened sends nothing.
    bool SendFile(const std::string& FileName);

    THttpServer& Server;
    const TSocket Socket;

protected:
    void Execute() override;

private:
    // Reads the request and calls its handler; false when it must close without lingering.
    bool Serve();
    void CallHandler(THttpMethod Dispatch);
    void Close();

    const int SendTimeoutMs;
};
