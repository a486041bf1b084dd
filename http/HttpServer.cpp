/*
 * Adapts the generic TCP listener to HTTP: each accepted connection is wrapped in a
 * THttpConnection on its own thread and, when that reports success, held open for LingerMs before
 * the listener disconnects it.
 */
#include "http/HttpServer.h"

#include <system_error>

#include "http/HttpConnection.h"
#include "platform/Clock.h"

namespace {

constexpr int DefaultTimeoutMs = 60000;

constexpr TTcpListenerRules HttpRules = {
    .Backlog = 5,
    .ConnectionPriority = TThreadPriority::Lowest,
    .TimeoutMs = DefaultTimeoutMs,
    .OobInline = true,
    .LingerOnClose = false,
    .RefuseWithoutOptions = true,
};

} // namespace

THttpServer::THttpServer(int LingerMs)
    : LingerMs(LingerMs), Listener(HttpRules, [this](TTcpConnection& Connection) { Serve(Connection); })
{
}

void THttpServer::SetRecvTimeout(int Seconds) { Listener.SetRecvTimeoutMs(Seconds * 1000); }

void THttpServer::SetSendTimeout(int Seconds) { Listener.SetSendTimeoutMs(Seconds * 1000); }

void THttpServer::SetRequestTime(int Seconds)
{
    if (Seconds > 0)
        RequestTime.store(Seconds * 1000);
}

void THttpServer::Serve(TTcpConnection& Connection) const
{
    THttpConnection client(*this, Connection);
    // The pause runs on the connection's thread, so a lingering connection still counts towards
    // MaxConnections.
    if (client.Serve())
        SleepMs(LingerMs);
}
