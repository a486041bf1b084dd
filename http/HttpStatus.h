#pragma once
#include <string_view>

// The statuses the gateway answers with besides its pages' own heads.
enum class THttpStatus {
    Ok = 200,
    Created = 201,
    Accepted = 202,
    BadRequest = 400,
    Unauthorized = 401,
    NotFound = 404,
    Conflict = 409,
    ContentTooLarge = 413,
    UnprocessableContent = 422,
    TooManyRequests = 429,
    ServiceUnavailable = 503,
};

// "HTTP/1.0 202 Accepted".
std::string_view HttpStatusLine(THttpStatus Status);
