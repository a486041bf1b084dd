#include "net/TcpConnection.h"

#include "net/LineScanner.h"

TTcpConnection::TTcpConnection(TSocket Accepted, int SendTimeoutMs, int DrainLimitMs)
    : Socket(Accepted), SendTimeoutMs(SendTimeoutMs), DrainLimitMs(DrainLimitMs)
{
}

TTcpConnection::~TTcpConnection()
{
    if (Open())
        CloseSocket(Socket);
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
    TLineScanner scan(Terminator, MaxLength);
    for (;;) {
        char byte;
        if (RecvSocket(Socket, &byte, 1).ValueOr(0) != 1)
            return false;
        switch (scan.Add(byte)) {
        case TLineScanner::TStep::More:
            break;
        case TLineScanner::TStep::Found:
            Text = scan.Text();
            return true;
        case TLineScanner::TStep::Overflow:
            return false;
        }
    }
}

bool TTcpConnection::SendAll(const void* Buffer, size_t Count)
{
    return static_cast<bool>(SendAllOnSocket(Socket, Buffer, Count, SendTimeoutMs));
}

bool TTcpConnection::SendString(std::string_view Text) { return SendAll(Text.data(), Text.size()); }

void TTcpConnection::Disconnect()
{
    if (!Open())
        return;
    (void)ShutdownSocketSend(Socket);
    DrainSocket(Socket, DrainLimitMs);
    CloseSocket(Socket);
    Socket = InvalidSocket;
}

std::string TTcpConnection::PeerAddress() const { return SocketPeerAddress(Socket).ValueOr(""); }
