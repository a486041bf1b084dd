#pragma once
#include <string>
#include <atomic>
#include <functional>

#include "net/TcpConnection.h"
#include "platform/Socket.h"
#include "platform/Thread.h"

// How a listener treats what it accepts; each server brings its own.
struct TTcpListenerRules {
    int Backlog;                        // connections the system queues before they are accepted
    TThreadPriority ConnectionPriority; // of every connection thread
    int TimeoutMs;                      // receive and send time-outs until they are set otherwise
    // Options of every accepted socket besides its receive and send time-outs.
    bool OobInline;     // urgent data stays in line with the rest
    bool LingerOnClose; // closing waits for unsent data: the send time-out in whole seconds
    // A connection whose options cannot all be set is closed before a byte is sent; otherwise
    // it is served with what could be set.
    bool RefuseWithoutOptions;
};

// Serves one accepted connection on its own thread; the listener disconnects it afterwards.
using TConnectionService = std::function<void(TTcpConnection&)>;

// A TCP listener on the wildcard address: accepts on a thread of its own and serves each
// connection on a self-freeing thread, at most MaxConnections at once. A connection over the
// limit is closed before a byte is sent. A failed accept (descriptors exhausted, say) is
// retried after a pause instead of spinning.
class TTcpListener : private TThread {
public:
    TTcpListener(const TTcpListenerRules& Rules, TConnectionService Serve);
    // Stops accepting and waits until every connection thread has ended.
    ~TTcpListener() override;

    // Binds Port on Address (an IPv4 dotted quad; empty for every address), listens and
    // starts accepting; the system's error (and never active) when either fails.
    // A system without a thread left for accepting raises std::system_error.
    TStatus Start(int Port, const std::string& Address = "");
    bool Active() const { return ActiveFlag.load(); }

    // Admitted and not yet closed.
    int Connections() const { return ConnectionCount.load(); }
    int MaxConnections() const { return MaxConnectionCount.load(); }
    int RecvTimeoutMs() const { return RecvTimeout.load(); }
    int SendTimeoutMs() const { return SendTimeout.load(); }
    // A value of 0 or less is ignored; each admission reads the values of the moment.
    void SetMaxConnections(int Count);
    void SetRecvTimeoutMs(int Milliseconds);
    void SetSendTimeoutMs(int Milliseconds);

private:
    class TConnectionThread;

    void Execute() override;
    void Admit(TSocket Accepted);
    bool SetOptions(TSocket Accepted) const;

    const TTcpListenerRules Rules;
    const TConnectionService Serve;
    TSocket Socket = InvalidSocket; // set by Start before the accept thread runs
    std::atomic<bool> ActiveFlag{false};
    // Starts at the settings' default, so a stored limit of 0 or less (ignored) never leaves a
    // listener that refuses every connection while it reports itself started.
    std::atomic<int> MaxConnectionCount{100};
    std::atomic<int> RecvTimeout;
    std::atomic<int> SendTimeout;
    // Counted at admission rather than when the thread starts, so a burst of clients cannot
    // slip past the limit before their threads run.
    std::atomic<int> ConnectionCount{0};
};
