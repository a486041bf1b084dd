#pragma once
#include <cstddef>
#include <string>

// Thin BSD-socket layer for the TCP servers: booleans and counts, the system error code in
// SocketError(). Sockets are close-on-exec; sends never raise SIGPIPE.
using TSocket = int;
constexpr TSocket InvalidSocket = -1;

int SocketError();

// A TCP socket bound to the wildcard IPv4 address on Port, with SO_REUSEADDR so a restarted
// server can bind while old connections sit in TIME_WAIT. A port outside 0 to 65535 fails
// with EINVAL.
TSocket CreateBoundTcpSocket(int Port);
bool ListenSocket(TSocket Socket, int Backlog);
// Puts a bound socket into the listening state; on failure closes it and sets it invalid.
bool ListenOrClose(TSocket& Socket, int Backlog);
// The next connection; InvalidSocket on failure.
TSocket AcceptSocket(TSocket Listener);

// Receives up to Count bytes: the count, 0 when the peer closed, -1 on error or time-out.
int RecvSocket(TSocket Socket, void* Buffer, size_t Count);
// Sends up to Count bytes once: the count sent or -1.
int SendSocket(TSocket Socket, const void* Buffer, size_t Count);
// True when the socket can take data (or has an error to report) within TimeoutMs.
bool WaitSocketWritable(TSocket Socket, int TimeoutMs);
bool WaitSocketReadable(TSocket Socket, int TimeoutMs);
// Sends all Count bytes; false on an error, or when the socket takes no data for TimeoutMs:
// a peer that stops reading cannot hold the caller past the time-out.
bool SendAllOnSocket(TSocket Socket, const void* Buffer, size_t Count, int TimeoutMs);

bool SetSocketRecvTimeout(TSocket Socket, int Milliseconds);
bool SetSocketSendTimeout(TSocket Socket, int Milliseconds);
bool SetSocketOobInline(TSocket Socket);
bool SetSocketLinger(TSocket Socket, bool On, int Seconds);
bool ShutdownSocketSend(TSocket Socket);
// Reads and discards until the peer closes, an error, or LimitMs in all: a peer that keeps
// sending cannot hold the caller.
void DrainSocket(TSocket Socket, int LimitMs);
// Both directions; a thread blocked in AcceptSocket on a listening socket wakes with a failure.
bool ShutdownSocket(TSocket Socket);
void CloseSocket(TSocket Socket);

// "a.b.c.d" of the connected peer, or empty.
std::string SocketPeerAddress(TSocket Socket);
