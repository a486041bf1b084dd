#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "api/ApiReply.h"

struct TApiContext;
struct THttpRequest;

enum class TApiMethod { Get, Post };
const char* ApiMethodName(TApiMethod Method);

// Who may make a call: a client with an API token, anyone, or a client with the metrics
// token when one is set.
enum class TApiAccess { Token, Open, Metrics };
const char* ApiAccessName(TApiAccess Access);

// One call as its handler sees it.
struct TApiRequest {
    const TApiContext& Api;
    const THttpRequest& Http;
    int64_t Id = 0;    // the {id} of the path, when it has one
    std::string Token; // the name of the token that made it (TApiAccess::Token)
};

using TApiHandler = TApiReply (*)(const TApiRequest& Request);

// A row of the call table: Path as the HTTP parser gives it, "{id}" standing for a message id.
struct TApiCall {
    TApiMethod Method;
    std::string_view Path;
    TApiAccess Access;
    TApiHandler Handle;
};
