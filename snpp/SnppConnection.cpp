/*
 * Runs one connection as a loop that reads a line, gives it to the session and sends back the
 * reply, if there is one.
 */
#include "snpp/SnppConnection.h"

#include "net/TcpConnection.h"
#include "snpp/SnppServer.h"
#include "snpp/SnppSession.h"
#include "snpp/SnppWire.h"

TSnppConnection::TSnppConnection(TTcpConnection& Connection, const TSnppServer& Server)
    : Connection(Connection), Server(Server)
{
}

void TSnppConnection::Run()
{
    TSnppSession session(Server.Banner(), Server.OnRequest(), Connection.PeerAddress());
    session.SetMaxMessage(Server.MaxMessage());
    if (const auto greeting = session.Start())
        Reply(*greeting);
    std::string line;
    // Closed is tested before each read, so no further line is awaited once the session ends, yet
    // the reply to the closing line still goes out.
    while (!session.Closed() && ReadLine(line))
        if (const auto reply = session.HandleLine(line))
            Reply(*reply);
}

bool TSnppConnection::ReadLine(std::string& Line)
{
    if (!Connection.RecvUntilWithin(Line, SnppWire::LineEnd, SnppWire::MaxLineLength, Server.LineTimeMs()))
        return false;
    // Cuts the line end that the receive leaves in Line.
    Line.resize(Line.size() - SnppWire::LineEnd.size());
    return true;
}

void TSnppConnection::Reply(std::string_view Text)
{
    std::string line;
    line.reserve(Text.size() + SnppWire::LineEnd.size());
    line.append(Text).append(SnppWire::LineEnd);
    Connection.SendString(line); // a failed send is ignored; the next read finds out
}
