#include "http/HttpServer.h"

#include "http/HttpConnection.h"
#include "platform/Clock.h"

namespace {

constexpr int ListenBacklog = 5;
// A failed accept (descriptors exhausted, say) is retried after a pause instead of spinning.
constexpr int AcceptBackoffMs = 100;

} // namespace

THttpServer::THttpServer(int LingerMs) : LingerMs(LingerMs) {}

THttpServer::~THttpServer()
{
    Terminate();
    if (Socket != InvalidSocket)
        ShutdownSocket(Socket);
    WaitFor();
    while (ClientCount.load() > 0)
        SleepMs(5);
    CloseSocket(Socket);
}

void THttpServer::SetRecvTimeout(int Seconds)
{
    if (Seconds > 0)
        RecvTimeoutSeconds = Seconds;
}

void THttpServer::SetSendTimeout(int Seconds)
{
    if (Seconds > 0)
        SendTimeoutSeconds = Seconds;
}

void THttpServer::SetMaxConnections(int Count)
{
    if (Count > 0)
        MaxConnectionCount = Count;
}

bool THttpServer::StartServer()
{
    Socket = CreateBoundTcpSocket(Port);
    if (Socket == InvalidSocket)
        return false;
    if (!ListenOrClose(Socket, ListenBacklog))
        return false;
    ActiveFlag.store(true);
    Resume();
    return true;
}

void THttpServer::Execute()
{
    while (ActiveFlag.load() && !Terminated()) {
        const TSocket connection = AcceptSocket(Socket);
        if (connection == InvalidSocket) {
            if (!Terminated())
                SleepMs(AcceptBackoffMs);
            continue;
        }
        Admit(connection);
    }
}

void THttpServer::Admit(TSocket Connection)
{
    // Over the limit the connection is closed before a byte is sent.
    if (ConnectionCount.load() >= MaxConnectionCount || !SetSocketSendTimeout(Connection, SendTimeoutSeconds * 1000) ||
        !SetSocketRecvTimeout(Connection, RecvTimeoutSeconds * 1000) || !SetSocketOobInline(Connection)) {
        CloseSocket(Connection);
        return;
    }
    auto* client = new THttpConnection(*this, Connection);
    client->SetFreeOnTerminate(true);
    client->SetPriority(TThreadPriority::Lowest);
    ClientCount.fetch_add(1);
    client->Resume();
}
