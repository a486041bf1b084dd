#pragma once
#include <cstddef>
#include <string>

#include "platform/SystemResult.h"

// Thin BSD-socket layer for the TCP servers. Sockets are close-on-exec; sends never raise
// SIGPIPE.
using TSocket = int;
constexpr TSocket InvalidSocket = -1;

// A TCP socket bound on Port to the IPv4 Address ("127.0.0.1"; empty for the wildcard
// address), with SO_REUSEADDR so a restarted server can bind while old connections sit in
// TIME_WAIT. A port outside 0 to 65535 or an address that is no dotted quad fails with EINVAL.
TSystemResult<TSocket> CreateBoundTcpSocket(int Port, const std::string& Address = "");
TStatus ListenSocket(TSocket Socket, int Backlog);
// Puts a bound socket into the listening state; on failure closes it and sets it invalid.
TStatus ListenOrClose(TSocket& Socket, int Backlog);
// The next connection.
TSystemResult<TSocket> AcceptSocket(TSocket Listener);

// Receives up to Count bytes: the count, 0 when the peer closed; the receive time-out fails
// with EAGAIN.
TSystemResult<size_t> RecvSocket(TSocket Socket, void* Buffer, size_t Count);
// Sends up to Count bytes once: the count sent.
TSystemResult<size_t> SendSocket(TSocket Socket, const void* Buffer, size_t Count);
// True when the socket can take data (or has an error to report) within TimeoutMs.
bool WaitSocketWritable(TSocket Socket, int TimeoutMs);
bool WaitSocketReadable(TSocket Socket, int TimeoutMs);
// Sends all Count bytes. A socket that takes no data for TimeoutMs fails with ETIMEDOUT: a
// peer that stops reading cannot hold the caller past the time-out.
TStatus SendAllOnSocket(TSocket Socket, const void* Buffer, size_t Count, int TimeoutMs);

TStatus SetSocketRecvTimeout(TSocket Socket, int Milliseconds);
TStatus SetSocketSendTimeout(TSocket Socket, int Milliseconds);
TStatus SetSocketOobInline(TSocket Socket);
TStatus SetSocketLinger(TSocket Socket, bool On, int Seconds);
TStatus ShutdownSocketSend(TSocket Socket);
// Reads and discards until the peer closes, an error, or LimitMs in all: a peer that keeps
// sending cannot hold the caller.
void DrainSocket(TSocket Socket, int LimitMs);
// Both directions; a thread blocked in AcceptSocket on a listening socket wakes with a failure.
TStatus ShutdownSocket(TSocket Socket);
void CloseSocket(TSocket Socket);

// "a.b.c.d" of the connected peer; a peer that is not IPv4 fails with EAFNOSUPPORT.
TSystemResult<std::string> SocketPeerAddress(TSocket Socket);
