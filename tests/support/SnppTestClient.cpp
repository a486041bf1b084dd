/*
 * Implements a line-oriented socket client for SNPP tests, with two helpers that start a server
 * and wait for it to drain. Received bytes gather in Pending: ReadLine cuts one line off its front
 * and leaves the rest for the next call, and ReadToEnd begins with whatever is left there. The
 * read methods return nullopt when their time runs out. Close sets Fd to -1, so calling it again,
 * as the destructor may, does nothing.
 */
#include "tests/support/SnppTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "platform/Clock.h"
#include "snpp/SnppServer.h"
#include "tests/support/RawClient.h"

namespace {

bool WaitReadable(int Fd, int TimeoutMs)
{
    pollfd entry{Fd, POLLIN, 0};
    return poll(&entry, 1, TimeoutMs) > 0;
}

} // namespace

TSnppTestClient::TSnppTestClient(int Port)
{
    Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(Port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Close();
}

TSnppTestClient::~TSnppTestClient() { Close(); }

void TSnppTestClient::Send(const std::string& Bytes)
{
    size_t done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = send(Fd, Bytes.data() + done, Bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Sends Bytes in pieces of 1 to 7 bytes, so the server has to cope with commands split at odd
// places. The same Seed gives the same split, which makes a failure repeatable.
void TSnppTestClient::SendInPieces(const std::string& Bytes, uint32_t Seed)
{
    std::mt19937 random(Seed);
    size_t done = 0;
    while (done < Bytes.size()) {
        const size_t piece = std::min<size_t>(Bytes.size() - done, 1 + random() % 7);
        Send(Bytes.substr(done, piece));
        done += piece;
    }
}

// Returns the line with its CR LF. With "250 a" CR LF "22" in Pending it returns the first seven
// bytes and keeps "22". On a timeout, close or error the unfinished part stays in Pending.
std::optional<std::string> TSnppTestClient::ReadLine(int TimeoutMs)
{
    const uint32_t start = GetTickCount();
    size_t end;
    while ((end = Pending.find("\r\n")) == std::string::npos) {
        // The limit covers the whole line, not each read, and the unsigned difference survives a
        // wrap of the tick counter.
        const int left = TimeoutMs - static_cast<int>(GetTickCount() - start);
        char buffer[512];
        ssize_t n = 0;
        if (left <= 0 || !WaitReadable(Fd, left) || (n = recv(Fd, buffer, sizeof buffer, 0)) <= 0)
            return std::nullopt;
        Pending.append(buffer, static_cast<size_t>(n));
    }
    std::string line = Pending.substr(0, end + 2);
    Pending.erase(0, end + 2);
    return line;
}

std::optional<std::string> TSnppTestClient::ReadToEnd(int TimeoutMs)
{
    std::string all = std::move(Pending);
    // A moved-from string has unspecified content, so it is emptied before a later read relies on
    // it.
    Pending.clear();
    const uint32_t start = GetTickCount();
    for (;;) {
        const int left = TimeoutMs - static_cast<int>(GetTickCount() - start);
        if (left <= 0 || !WaitReadable(Fd, left))
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = recv(Fd, buffer, sizeof buffer, 0);
        // An error such as a reset ends the reading just as an orderly close does.
        if (n <= 0)
            return all;
        all.append(buffer, static_cast<size_t>(n));
    }
}

void TSnppTestClient::Close()
{
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
}

// Another process can take the port between FreePort and Start, so up to five ports are tried.
// Returns 0 when none of them worked.
int StartOnFreePort(TSnppServer& Server)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        Server.SetPort(FreePort());
        if (Server.Start())
            return Server.Port();
    }
    return 0;
}

// Polls every 5 ms until the server counts no connections. The count is read before the clock, so
// a server already idle gives true even with TimeoutMs 0.
bool WaitNoConnections(const TSnppServer& Server, int TimeoutMs)
{
    const uint32_t start = GetTickCount();
    while (Server.Connections() != 0) {
        if (static_cast<int>(GetTickCount() - start) > TimeoutMs)
            return false;
        SleepMs(5);
    }
    return true;
}
