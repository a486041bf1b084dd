#pragma once
#include <string>
#include <string_view>

#include "http/HttpRequest.h"

class THttpServer;
class TTcpConnection;

// One connection, one request, one reply: reads and parses the request and calls the
// server's handler for its method. Handlers read the request fields and answer through the
// send operations.
class THttpConnection {
public:
    THttpRequest Request; // filled by Serve before the handler runs

    // Each waits at most the send time-out for room in the socket; false on a failure.
    bool SendString(std::string_view Text);
    // Sends the file at FileName in 8192-byte pieces; a file that cannot be opened sends nothing.
    bool SendFile(const std::string& FileName);

    const THttpServer& Server;

private:
    friend class THttpServer;
    THttpConnection(const THttpServer& Server, TTcpConnection& Connection);

    // Reads the request and calls its handler; false when it must close without lingering.
    bool Serve();
    void CallHandler(THttpMethod Dispatch);

    TTcpConnection& Connection;
};
