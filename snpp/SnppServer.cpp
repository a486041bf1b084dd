#include "snpp/SnppServer.h"

#include "snpp/SnppConnection.h"

namespace {

constexpr TTcpListenerRules SnppRules = {
    // Room for a burst of clients: with a queue of 5, the sixth of fifty clients connecting at
    // once has its SYN dropped and retries only a second later.
    .Backlog = 128,
    .ConnectionPriority = TThreadPriority::LowestAboveIdle,
    .TimeoutMs = 30000,
    .OobInline = false,
    .LingerOnClose = true,
    .RefuseWithoutOptions = false,
};

} // namespace

void TSnppServer::SetLineTimeMs(int Milliseconds)
{
    if (Milliseconds > 0)
        LineTime.store(Milliseconds);
}

TSnppServer::TSnppServer()
    : Listener(SnppRules, [this](TTcpConnection& Connection) { TSnppConnection(Connection, *this).Run(); })
{
}
