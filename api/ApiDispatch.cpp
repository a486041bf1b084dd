#include "api/ApiDispatch.h"

#include "api/ApiContext.h"
#include "api/ApiPath.h"
#include "api/ApiTexts.h"
#include "api/MessageCalls.h"
#include "api/StatusCalls.h"
#include "api/TokenBook.h"
#include "auth/LoginThrottle.h"
#include "auth/Password.h"
#include "events/ReportEvent.h"
#include "events/TrafficCounter.h"
#include "http/HttpConnection.h"
#include "http/HttpReply.h"
#include "http/HttpRequest.h"
#include "http/HttpServer.h"
#include "platform/Result.h"
#include "store/MessageStore.h"
#include "text/AsciiLower.h"
#include "text/TrimBlanks.h"

namespace {

using M = TApiMethod;
using A = TApiAccess;

// Every call; a new one is a new row. A path in the table answers only its method; any other
// method or path under "api/" is not found.
constexpr TApiCall Calls[] = {
    {M::Post, "api/v1/messages", A::Token, SubmitMessages},
    {M::Get, "api/v1/messages", A::Token, ListMessages},
    {M::Get, "api/v1/messages/{id}", A::Token, GetMessage},
    {M::Post, "api/v1/messages/{id}/cancel", A::Token, CancelMessage},
    {M::Get, "api/v1/inbox", A::Token, ListInbox},
    {M::Get, "api/v1/routes", A::Token, ListRoutes},
    {M::Get, "api/v1/openapi.json", A::Token, OpenApi},
    {M::Get, ApiTexts::HealthPath, A::Open, Health},
    {M::Get, ApiTexts::MetricsPath, A::Metrics, Metrics},
};

bool IsApiPath(const std::string& Path)
{
    // The two paths outside the prefix match only as whole names, so "metrics\x" is not taken
    // here.
    return Path.starts_with(ApiTexts::PathPrefix) || Path == ApiTexts::HealthPath || Path == ApiTexts::MetricsPath;
}

TApiReply Unauthorized(const std::string& Message)
{
    TApiReply reply = ErrorReply(THttpStatus::Unauthorized, ApiTexts::Unauthorized, Message);
    // HTTP requires a challenge field with a 401, so refusals of either kind of token are built
    // here.
    reply.ExtraLines = std::string(ApiTexts::BearerChallenge);
    return reply;
}

// The bearer token of the request's Authorization field; empty when it has none.
std::string BearerToken(const THttpRequest& Http)
{
    const std::string header = Http.GetHeader("authorization");
    // The view points into header, which therefore has to stay a named local until the token is
    // copied out.
    const std::string_view field = TrimBlanks(header);
    // Only the comparison is lower-cased; the token is cut from the original field, since its case
    // matters. "Bearer  AbC" gives "AbC", and a bare "Bearer" gives an empty token because the
    // scheme includes its blank.
    if (!AsciiLower(field).starts_with(ApiTexts::BearerScheme))
        return {};
    return std::string(TrimBlanks(field.substr(ApiTexts::BearerScheme.size())));
}

// The token's name, or the reply refusing the request. A token given counts as a login:
// slowed per address, a refusal reported.
TResult<std::string, TApiReply> CheckToken(const TApiContext& Api, const THttpRequest& Http)
{
    const bool given = !Http.GetHeader("authorization").empty();
    if (!given)
        return Unauthorized("an API token is needed: Authorization: Bearer <token>");
    const std::string token = BearerToken(Http);
    std::string name;
    const bool accepted = Api.LoginThrottle->Attempt(Http.PeerAddress, [&] {
        const std::optional<std::string> found = token.empty() ? std::nullopt : Api.Tokens->Find(token);
        name = found.value_or("");
        return found.has_value();
    });
    if (!accepted) {
        ReportEvent(KindError, Http.PeerAddress + std::string(ApiTexts::TokenRefusedEvent));
        return Unauthorized("the API token was refused");
    }
    if (const std::optional<int> wait = Api.Tokens->TakeCall(name, TTokenRate::TClock::now())) {
        TApiReply reply = ErrorReply(THttpStatus::TooManyRequests, ApiTexts::RateLimited,
                                     "the token is over its rate; try again in " + std::to_string(*wait) + " s");
        reply.ExtraLines = std::string(ApiTexts::RetryAfterField) + std::to_string(*wait) + "\r\n";
        return reply;
    }
    return name;
}

TResult<void, TApiReply> CheckMetricsToken(const TApiContext& Api, const THttpRequest& Http)
{
    if (Api.MetricsToken.empty() || ConstantTimeEquals(BearerToken(Http), Api.MetricsToken))
        return {};
    return Unauthorized("the metrics token is needed: Authorization: Bearer <MetricsToken>");
}

// Whether the call may be made, or the reply refusing it; the token's name Answer takes from
// CheckToken, which every path under "api/" passes first.
TResult<void, TApiReply> CheckAccess(TApiAccess Access, const TApiContext& Api, const THttpRequest& Http)
{
    switch (Access) {
    case TApiAccess::Open:
        return {};
    case TApiAccess::Token:
        QARN_TRY(CheckToken(Api, Http));
        return {};
    case TApiAccess::Metrics:
        return CheckMetricsToken(Api, Http);
    }
    return {};
}

// HEAD never comes here: the API takes GET and POST only.
TApiMethod MethodOf(const THttpRequest& Http) { return Http.Posted ? TApiMethod::Post : TApiMethod::Get; }

TApiReply Answer(const TApiContext& Api, const THttpRequest& Http)
{
    const TApiMethod method = MethodOf(Http);
    std::string token;
    // Under "api/" the token comes first, so an unknown path tells nothing to a caller without one.
    if (Http.Path.starts_with(ApiTexts::PathPrefix)) {
        TResult<std::string, TApiReply> checked = CheckToken(Api, Http);
        if (!checked)
            return checked.Error();
        token = std::move(checked).Value();
    }
    for (const TApiCall& call : Calls) {
        const std::optional<int64_t> id = MatchApiPath(call.Path, Http.Path);
        if (!id || call.Method != method)
            continue;
        if (call.Access != TApiAccess::Token)
            if (const TResult<void, TApiReply> checked = CheckAccess(call.Access, Api, Http); !checked)
                return checked.Error();
        try {
            return call.Handle({Api, Http, *id, token});
        } catch (const EStoreError& error) {
            return ErrorReply(THttpStatus::ServiceUnavailable, ApiTexts::StoreUnavailable, error.what());
        }
    }
    return ErrorReply(THttpStatus::NotFound, ApiTexts::NotFound, "no call " + std::string(ApiMethodName(method)) + " " + Http.Path);
}

} // namespace

const char* ApiMethodName(TApiMethod Method)
{
    switch (Method) {
    case TApiMethod::Get: return "GET";
    case TApiMethod::Post: return "POST";
    }
    return "?";
}

const char* ApiAccessName(TApiAccess Access)
{
    switch (Access) {
    case TApiAccess::Token: return "token";
    case TApiAccess::Open: return "open";
    case TApiAccess::Metrics: return "metrics token";
    }
    return "?";
}

bool HandleApiRequest(const TApiContext& Api, THttpConnection& Client)
{
    const THttpRequest& http = Client.Request;
    if (!IsApiPath(http.Path))
        return false;
    Api.HttpRequests->Increment();
    const TApiReply reply = Answer(Api, http);
    Client.SendString(StatusReplyHead(Client.Server.ServerName, reply.Status, reply.ContentType,
                                      static_cast<int64_t>(reply.Body.size()), reply.ExtraLines));
    Client.SendString(reply.Body);
    // "127.0.0.1 - POST api\v1\messages 202": the path as the site's events name it.
    ReportEvent(KindRequest, http.PeerAddress + " - " + ApiMethodName(MethodOf(http)) + " " + BackslashPath(http.Path) + " " +
                                 std::to_string(static_cast<int>(reply.Status)));
    return true;
}
