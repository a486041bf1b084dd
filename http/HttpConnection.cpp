#include "http/HttpConnection.h"

#include "http/HttpWire.h"
#include "http/HttpServer.h"
#include "platform/Clock.h"
#include "platform/File.h"

namespace {

constexpr size_t FileChunkBytes = 8192;

} // namespace

THttpConnection::THttpConnection(THttpServer& Server, TSocket Connection)
    : Server(Server), Socket(Connection), SendTimeoutMs(Server.SendTimeout() * 1000)
{
}

void THttpConnection::Execute()
{
    Server.ConnectionCount.fetch_add(1);
    if (Serve())
        SleepMs(Server.LingerMs);
    Close();
    Server.ConnectionCount.fetch_sub(1);
    Server.ClientCount.fetch_sub(1);
}

bool THttpConnection::Serve()
{
    PeerAddress = SocketPeerAddress(Socket).ValueOr("");
    StatusText.clear();
    StatusCode = 0;
    std::string head;
    if (!ReadUntil(head, HttpWire::HeaderEnd, HttpWire::MaxHeaderBytes))
        return false;
    const TRequestPlan plan = ParseRequestHead(std::move(head), *this);
    if (!plan.Answered)
        return false;
    THttpMethod dispatch = plan.Dispatch;
    if (plan.BodyLength) {
        std::string body;
        if (ReadExact(body, *plan.BodyLength))
            StoreRequestBody(plan, body, *this);
        else
            dispatch = THttpMethod::None;
    }
    Method = HttpMethodName(dispatch);
    try {
        CallHandler(dispatch);
    } catch (...) {
        // A failing GET or HEAD handler ends only this connection (POST handlers have
        // their own catch in the dispatcher).
        return false;
    }
    return true;
}

void THttpConnection::CallHandler(THttpMethod Dispatch)
{
    const THttpHandler* handler = nullptr;
    switch (Dispatch) {
    case THttpMethod::None:
        return;
    case THttpMethod::Head:
        handler = &Server.OnHead;
        break;
    case THttpMethod::Get:
        handler = &Server.OnGet;
        break;
    case THttpMethod::Post:
        handler = &Server.OnPost;
        break;
    }
    if (handler != nullptr && *handler)
        (*handler)(*this);
}

// Half-close, then read until the peer closes so the reply is not cut by a reset; a peer
// that keeps sending is dropped after one receive time-out in all.
void THttpConnection::Close()
{
    (void)ShutdownSocketSend(Socket);
    DrainSocket(Socket, Server.RecvTimeout() * 1000);
    CloseSocket(Socket);
}

bool THttpConnection::ReadExact(std::string& Text, int Count)
{
    Text.clear();
    if (Count <= 0)
        return true;
    Text.resize(static_cast<size_t>(Count));
    size_t done = 0;
    while (done < Text.size()) {
        const size_t n = RecvSocket(Socket, Text.data() + done, Text.size() - done).ValueOr(0);
        if (n == 0)
            return false;
        done += n;
    }
    return true;
}

bool THttpConnection::ReadUntil(std::string& Text, std::string_view Delimiter, size_t Limit)
{
    Text.clear();
    if (Limit == 0)
        return true;
    if (Delimiter.empty())
        return ReadExact(Text, static_cast<int>(Limit));
    while (Text.size() < Limit) {
        char c;
        if (RecvSocket(Socket, &c, 1).ValueOr(0) != 1)
            return false;
        Text += c;
        if (Text.ends_with(Delimiter))
            return true;
    }
    return false;
}

bool THttpConnection::SendData(const void* Buffer, size_t Count)
{
    return static_cast<bool>(SendAllOnSocket(Socket, Buffer, Count, SendTimeoutMs));
}

bool THttpConnection::SendString(std::string_view Text) { return SendData(Text.data(), Text.size()); }

bool THttpConnection::SendFile(const std::string& FileName)
{
    TFile file;
    if (!file.Open(FileName, TOpenMode::ReadOnly))
        return false;
    char chunk[FileChunkBytes];
    for (int64_t offset = 0;;) {
        const TResult<size_t> n = file.ReadAt(offset, chunk, sizeof chunk);
        if (!n)
            return false;
        if (n.Value() == 0)
            return true;
        if (!SendData(chunk, n.Value()))
            return false;
        offset += static_cast<int64_t>(n.Value());
    }
}
