#include "snpp/SnppConnection.h"

#include "snpp/SnppWire.h"
#include "snpp/SnppServer.h"
#include "snpp/SnppSession.h"

TSnppConnection::TSnppConnection(TSocket Accepted, TSnppServer& Server) : TTcpConnection(Accepted), Server(Server) {}

void TSnppConnection::Execute()
{
    ApplyOptions();
    TSnppSession session(Server.Banner(), Server.OnRequest(), SocketPeerAddress(Socket).ValueOr(""));
    if (const auto greeting = session.Start())
        Reply(*greeting);
    std::string line;
    while (!session.Closed() && !Terminated() && ReadLine(line))
        if (const auto reply = session.HandleLine(line))
            Reply(*reply);
    Disconnect();
    Server.ConnectionEnded();
}

bool TSnppConnection::ReadLine(std::string& Line)
{
    if (!RecvUntil(Line, SnppWire::LineEnd, SnppWire::MaxLineLength))
        return false;
    Line.resize(Line.size() - SnppWire::LineEnd.size());
    return true;
}

void TSnppConnection::Reply(std::string_view Text)
{
    std::string line;
    line.reserve(Text.size() + SnppWire::LineEnd.size());
    line.append(Text).append(SnppWire::LineEnd);
    SendString(line); // a failed send is ignored; the next read finds out
}
