#include "net/TcpListener.h"

#include <system_error>

#include "platform/Clock.h"

namespace {

constexpr int AcceptBackoffMs = 100;
constexpr int ConnectionsEndedPollMs = 5;

// Rounds up, so 1500 ms becomes 2 s and a time-out below one second does not become 0.
int WholeSeconds(int Milliseconds) { return (Milliseconds + 999) / 1000; }

} // namespace

class TTcpListener::TConnectionThread final : public TThread {
public:
    // The receive time-out also serves as the drain limit of Disconnect.
    TConnectionThread(TTcpListener& Listener, TSocket Accepted)
        : Listener(Listener), Connection(Accepted, Listener.RecvTimeoutMs(), Listener.SendTimeoutMs(), Listener.RecvTimeoutMs())
    {
    }

private:
    void Execute() override
    {
        Listener.Serve(Connection);
        Connection.Disconnect();
        // Once this reaches zero the listener may be destroyed, so nothing after it may touch
        // Listener.
        Listener.ConnectionCount.fetch_sub(1); // its last act on the listener
    }

    TTcpListener& Listener;
    TTcpConnection Connection;
};

TTcpListener::TTcpListener(const TTcpListenerRules& Rules, TConnectionService Serve)
    : Rules(Rules), Serve(std::move(Serve)), RecvTimeout(Rules.TimeoutMs), SendTimeout(Rules.TimeoutMs)
{
}

TTcpListener::~TTcpListener()
{
    // Set before the shutdown, so that the accept it wakes finds the flag and leaves the loop
    // instead of backing off.
    Terminate();
    if (Socket != InvalidSocket)
        (void)ShutdownSocket(Socket);
    WaitFor();
    while (ConnectionCount.load() > 0)
        SleepMs(ConnectionsEndedPollMs);
    // Closed only after the accept thread has ended, so its descriptor cannot be reused while
    // accept still holds it.
    CloseSocket(Socket);
}

void TTcpListener::SetMaxConnections(int Count)
{
    if (Count > 0)
        MaxConnectionCount.store(Count);
}

void TTcpListener::SetRecvTimeoutMs(int Milliseconds)
{
    if (Milliseconds > 0)
        RecvTimeout.store(Milliseconds);
}

void TTcpListener::SetSendTimeoutMs(int Milliseconds)
{
    if (Milliseconds > 0)
        SendTimeout.store(Milliseconds);
}

TStatus TTcpListener::Start(int Port, const std::string& Address)
{
    const TSystemResult<TSocket> bound = CreateBoundTcpSocket(Port, Address);
    if (!bound)
        return bound.Error();
    Socket = bound.Value();
    if (const TStatus listening = ListenOrClose(Socket, Rules.Backlog); !listening)
        return listening;
    ActiveFlag.store(true);
    if (const TStatus started = Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
    return {};
}

// The destructor shuts the listening socket down, which wakes a waiting accept with a failure.
void TTcpListener::Execute()
{
    while (!Terminated()) {
        const TSystemResult<TSocket> accepted = AcceptSocket(Socket);
        if (!accepted) {
            if (!Terminated())
                SleepMs(AcceptBackoffMs);
            continue;
        }
        Admit(accepted.Value());
    }
}

void TTcpListener::Admit(TSocket Accepted)
{
    // Only the accept thread admits, so no other admission can come between this check and the
    // increment below. A socket over the limit is refused before its options are touched.
    if (ConnectionCount.load() >= MaxConnectionCount.load() || (!SetOptions(Accepted) && Rules.RefuseWithoutOptions)) {
        CloseSocket(Accepted);
        return;
    }
    // Raised before the thread starts, because a quick connection could otherwise lower the count
    // first.
    ConnectionCount.fetch_add(1);
    auto* thread = new TConnectionThread(*this, Accepted);
    thread->SetPriority(Rules.ConnectionPriority);
    thread->SetFreeOnTerminate(true);
    // A thread that never ran cannot free itself or lower the count, so both are done here.
    if (!thread->Resume()) {
        delete thread; // closes the socket
        ConnectionCount.fetch_sub(1);
    }
}

bool TTcpListener::SetOptions(TSocket Accepted) const
{
    const int sendTimeout = SendTimeoutMs();
    bool set = static_cast<bool>(SetSocketRecvTimeout(Accepted, RecvTimeoutMs()));
    // The call stands left of the && so that an earlier failure does not skip this option.
    set = SetSocketSendTimeout(Accepted, sendTimeout) && set;
    if (Rules.OobInline)
        set = SetSocketOobInline(Accepted) && set;
    if (Rules.LingerOnClose)
        set = SetSocketLinger(Accepted, true, WholeSeconds(sendTimeout)) && set;
    return set;
}
