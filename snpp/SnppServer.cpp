#include "snpp/SnppServer.h"

#include <system_error>

#include "platform/Clock.h"
#include "snpp/SnppConnection.h"

namespace {

// Room for a burst of clients: with a queue of 5, the sixth of fifty clients connecting at once
// has its SYN dropped and retries only a second later.
constexpr int ListenBacklog = 128;
// A failed accept (out of descriptors, say) is retried after this pause instead of spinning.
constexpr int AcceptBackoffMs = 100;
// How often the accept loop looks whether it was asked to stop.
constexpr int StopCheckMs = 100;

} // namespace

TSnppServer::TSnppServer() { SetPort(444); }

TSnppServer::~TSnppServer()
{
    Terminate();
    WaitFor();
}

void TSnppServer::SetMaxConnections(int Value)
{
    if (Value > 0)
        MaxConnectionsValue.store(Value);
}

bool TSnppServer::Start()
{
    if (!Bind())
        return false;
    if (!ListenOrClose(Socket, ListenBacklog))
        return false;
    ActiveFlag.store(true);
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
    return true;
}

void TSnppServer::Execute()
{
    while (Active() && !Terminated()) {
        if (!WaitSocketReadable(Socket, StopCheckMs))
            continue;
        const TResult<TSocket> accepted = AcceptSocket(Socket);
        if (!accepted) {
            SleepMs(AcceptBackoffMs);
            continue;
        }
        Admit(accepted.Value());
    }
}

void TSnppServer::Admit(TSocket Accepted)
{
    if (Connections() >= MaxConnections()) {
        CloseSocket(Accepted); // the client gets no greeting
        return;
    }
    // Counted here rather than when the thread starts, so a burst of clients cannot slip
    // past the limit before their threads run.
    ConnectionCount.fetch_add(1);
    auto* connection = new TSnppConnection(Accepted, *this);
    connection->SetRecvTimeout(RecvTimeout());
    connection->SetSendTimeout(SendTimeout());
    connection->SetPriority(TThreadPriority::LowestAboveIdle);
    connection->SetFreeOnTerminate(true);
    if (!connection->Resume()) {
        delete connection; // closes the socket
        ConnectionCount.fetch_sub(1);
    }
}
