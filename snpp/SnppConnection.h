#pragma once
#include <string>
#include <string_view>

#include "net/TcpConnection.h"

class TSnppServer;

// Serves one accepted paging connection: reads lines, runs them through a TSnppSession and
// sends its replies. Counted in the server's Connections until it has closed its socket.
class TSnppConnection : public TTcpConnection {
public:
    TSnppConnection(TSocket Accepted, TSnppServer& Server);

protected:
    void Execute() override;

private:
    // The next line without its CR LF; false when the peer closed, a receive failed or timed
    // out, or 4000 bytes came without CR LF.
    bool ReadLine(std::string& Line);
    // Text and CR LF in one send, so Nagle never holds back a lone CR LF.
    void Reply(std::string_view Text);

    TSnppServer& Server;
};
