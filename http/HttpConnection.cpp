#include "http/HttpConnection.h"

#include "http/HttpServer.h"
#include "http/HttpWire.h"
#include "net/TcpConnection.h"
#include "platform/File.h"

namespace {

constexpr size_t FileChunkBytes = 8192;

} // namespace

THttpConnection::THttpConnection(const THttpServer& Server, TTcpConnection& Connection)
    : Server(Server), Connection(Connection)
{
}

bool THttpConnection::Serve()
{
    Request.PeerAddress = Connection.PeerAddress();
    std::string head;
    if (!Connection.RecvUntilWithin(head, HttpWire::HeaderEnd, HttpWire::MaxHeaderBytes, Server.RequestTimeMs()))
        return false;
    const TRequestPlan plan = ParseRequestHead(std::move(head), Request, Server.JsonBodies);
    if (!plan.Answered)
        return false;
    THttpMethod dispatch = plan.Dispatch;
    if (plan.BodyLength) {
        std::string body(static_cast<size_t>(*plan.BodyLength), '\0');
        // A body cut short clears the dispatch, so no handler sees half a form; Serve still
        // returns true and the connection lingers.
        if (Connection.RecvExact(body.data(), body.size()))
            StoreRequestBody(plan, body, Request);
        else
            dispatch = THttpMethod::None;
    }
    if (plan.JsonLength) {
        // The plan sets JsonLength only up to the rule's limit, which bounds this allocation, and
        // it then leaves BodyLength empty, so at most one body is read.
        Request.Body.resize(*plan.JsonLength);
        if (!Connection.RecvExact(Request.Body.data(), Request.Body.size()))
            dispatch = THttpMethod::None;
    }
    // Set again because a failed body read may have changed the dispatch since parsing.
    Request.Method = HttpMethodName(dispatch);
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
    // The server may have no handler set for the method; then nothing is sent.
    if (handler != nullptr && *handler)
        (*handler)(*this);
}

bool THttpConnection::SendString(std::string_view Text) { return Connection.SendString(Text); }

bool THttpConnection::SendFile(const std::string& FileName)
{
    TFile file;
    if (!file.Open(FileName, TOpenMode::ReadOnly))
        return false;
    char chunk[FileChunkBytes];
    for (int64_t offset = 0;;) {
        const TSystemResult<size_t> n = file.ReadAt(offset, chunk, sizeof chunk);
        if (!n)
            return false;
        if (n.Value() == 0)
            return true;
        if (!Connection.SendAll(chunk, n.Value()))
            return false;
        offset += static_cast<int64_t>(n.Value());
    }
}
