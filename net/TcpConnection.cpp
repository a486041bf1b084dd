#include "net/TcpConnection.h"

#include "net/LineScanner.h"

namespace {

// Lingering on close waits for unsent data in whole seconds: the send time-out, rounded up.
int LingerSeconds(int SendTimeoutMs) { return (SendTimeoutMs + 999) / 1000; }

} // namespace

TTcpConnection::~TTcpConnection() { CloseSocket(Socket); }

void TTcpConnection::SetRecvTimeout(int Milliseconds)
{
    if (Milliseconds > 0)
        RecvTimeoutMs.store(Milliseconds);
}

void TTcpConnection::SetSendTimeout(int Milliseconds)
{
    if (Milliseconds > 0)
        SendTimeoutMs.store(Milliseconds);
}

bool TTcpConnection::Bind()
{
    const TResult<TSocket> bound = CreateBoundTcpSocket(Port());
    Socket = bound.ValueOr(InvalidSocket);
    return static_cast<bool>(bound);
}

void TTcpConnection::ApplyOptions()
{
    if (Socket == InvalidSocket)
        return;
    // Nagle stays on and urgent data stays out of line: both are the defaults of a new socket.
    (void)SetSocketLinger(Socket, true, LingerSeconds(SendTimeout()));
    (void)SetSocketRecvTimeout(Socket, RecvTimeout());
    (void)SetSocketSendTimeout(Socket, SendTimeout());
}

bool TTcpConnection::RecvExact(char* Buffer, size_t Count)
{
    while (Count > 0) {
        const size_t received = RecvSocket(Socket, Buffer, Count).ValueOr(0);
        if (received == 0)
            return false;
        Buffer += received;
        Count -= received;
    }
    return true;
}

bool TTcpConnection::RecvUntil(std::string& Text, std::string_view Terminator, size_t MaxLength)
{
    if (MaxLength == 0) {
        Text.clear();
        return true;
    }
    if (Terminator.empty()) {
        Text.assign(MaxLength, '\0');
        return RecvExact(Text.data(), MaxLength);
    }
    TTerminatorScan scan(Terminator, MaxLength);
    for (;;) {
        char byte;
        if (RecvSocket(Socket, &byte, 1).ValueOr(0) != 1)
            return false;
        switch (scan.Add(byte)) {
        case TTerminatorScan::TStep::More:
            break;
        case TTerminatorScan::TStep::Found:
            Text = scan.Text();
            return true;
        case TTerminatorScan::TStep::Overflow:
            return false;
        }
    }
}

bool TTcpConnection::SendAll(const char* Buffer, size_t Count)
{
    return static_cast<bool>(SendAllOnSocket(Socket, Buffer, Count, SendTimeout()));
}

bool TTcpConnection::SendString(std::string_view Text) { return SendAll(Text.data(), Text.size()); }

void TTcpConnection::Disconnect()
{
    if (Socket == InvalidSocket)
        return;
    (void)ShutdownSocketSend(Socket);
    DrainSocket(Socket, RecvTimeout());
    CloseSocket(Socket);
    Socket = InvalidSocket;
}
