#include "http/HttpServer.h"

#include <system_error>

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
        (void)ShutdownSocket(Socket);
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
    const TResult<TSocket> bound = CreateBoundTcpSocket(Port);
    if (!bound)
        return false;
    Socket = bound.Value();
    if (!ListenOrClose(Socket, ListenBacklog))
        return false;
    ActiveFlag.store(true);
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
    return true;
}

void THttpServer::Execute()
{
    while (ActiveFlag.load() && !Terminated()) {
        const TResult<TSocket> connection = AcceptSocket(Socket);
        if (!connection) {
            if (!Terminated())
                SleepMs(AcceptBackoffMs);
            continue;
        }
        Admit(connection.Value());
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
    if (const TStatus started = client->Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
}
