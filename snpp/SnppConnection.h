#pragma once
#include <string>
#include <string_view>

class TSnppServer;
class TTcpConnection;

// Serves one accepted paging connection: reads lines, runs them through a TSnppSession and
// sends its replies, until the session closes or a read fails.
class TSnppConnection {
public:
    TSnppConnection(TTcpConnection& Connection, const TSnppServer& Server);
    void Run();

private:
    // The next line without its CR LF; false when the peer closed, a receive failed or timed
    // out, or 4000 bytes came without CR LF.
    bool ReadLine(std::string& Line);
    // Text and CR LF in one send, so Nagle never holds back a lone CR LF.
    void Reply(std::string_view Text);

    TTcpConnection& Connection;
    const TSnppServer& Server;
};
