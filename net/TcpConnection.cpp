/*
 * Wraps one accepted socket in blocking receives and sends that report success as a bool. Both
 * terminated receives share ScanUntil, which feeds a TLineScanner one byte at a time, with or
 * without a deadline. Socket doubles as the open flag: Close resets it, and the destructor closes
 * only what is still open.
 */
#include "net/TcpConnection.h"

#include <algorithm>
#include <chrono>

#include "net/LineScanner.h"

TTcpConnection::TTcpConnection(TSocket Accepted, int RecvTimeoutMs, int SendTimeoutMs, int DrainLimitMs)
    : Socket(Accepted), RecvTimeoutMs(RecvTimeoutMs), SendTimeoutMs(SendTimeoutMs), DrainLimitMs(DrainLimitMs)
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
        // An error and the peer's orderly close both become 0, and either ends the receive; Buffer
        // may then be partly filled.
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
    return ScanUntil(Text, Terminator, MaxLength, std::nullopt);
}

bool TTcpConnection::RecvUntilWithin(std::string& Text, std::string_view Terminator, size_t MaxLength, int WithinMs)
{
    // The deadline is fixed once, before the first byte, so arriving bytes do not extend it.
    return ScanUntil(Text, Terminator, MaxLength, TClock::now() + std::chrono::milliseconds(WithinMs));
}

bool TTcpConnection::ScanUntil(std::string& Text, std::string_view Terminator, size_t MaxLength,
                               std::optional<TClock::time_point> Deadline)
{
    TLineScanner scan(Terminator, MaxLength);
    for (;;) {
        if (Deadline && !WaitUntil(*Deadline)) {
            Close();
            return false;
        }
        char byte;
        // Without a deadline, only the socket's own receive time-out bounds this wait, and it
        // starts anew for each byte.
        if (RecvSocket(Socket, &byte, 1).ValueOr(0) != 1)
            return false;
        switch (scan.Add(byte)) {
        case TLineScanner::TStep::More:
            break;
        case TLineScanner::TStep::Found:
            // Text is assigned only here, so a failed scan leaves the caller's string as it was.
            Text = scan.Text();
            return true;
        case TLineScanner::TStep::Overflow:
            return false;
        }
    }
}

bool TTcpConnection::WaitUntil(TClock::time_point Deadline) const
{
    // Truncated to whole milliseconds, so less than 1 ms left counts as expired. With 300 ms left
    // and a time-out of 60000, the wait is at most 300 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    return left > 0 && WaitSocketReadable(Socket, static_cast<int>(std::min<int64_t>(left, RecvTimeoutMs)));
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
    // Closing a socket with unread input can reset the connection and cost the peer the end of the
    // reply, hence the drain between the shutdown and the close.
    DrainSocket(Socket, DrainLimitMs);
    Close();
}

void TTcpConnection::Close()
{
    CloseSocket(Socket);
    Socket = InvalidSocket;
}

std::string TTcpConnection::PeerAddress() const { return SocketPeerAddress(Socket).ValueOr(""); }
