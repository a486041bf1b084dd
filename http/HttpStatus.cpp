/*
 * Maps a status to its HTTP/1.0 status line through a switch over string literals, so the returned
 * view stays valid for the whole run.
 */
#include "http/HttpStatus.h"

std::string_view HttpStatusLine(THttpStatus Status)
{
    switch (Status) {
    case THttpStatus::Ok: return "HTTP/1.0 200 OK";
    case THttpStatus::Created: return "HTTP/1.0 201 Created";
    case THttpStatus::Accepted: return "HTTP/1.0 202 Accepted";
    case THttpStatus::BadRequest: return "HTTP/1.0 400 Bad Request";
    case THttpStatus::Unauthorized: return "HTTP/1.0 401 Unauthorized";
    case THttpStatus::NotFound: return "HTTP/1.0 404 Not Found";
    case THttpStatus::Conflict: return "HTTP/1.0 409 Conflict";
    case THttpStatus::ContentTooLarge: return "HTTP/1.0 413 Content Too Large";
    case THttpStatus::UnprocessableContent: return "HTTP/1.0 422 Unprocessable Content";
    case THttpStatus::TooManyRequests: return "HTTP/1.0 429 Too Many Requests";
    case THttpStatus::ServiceUnavailable: return "HTTP/1.0 503 Service Unavailable";
    }
    // Reached only by a value outside the switch, such as a cast integer. Leaving out a default
    // lets compilers warn about an enumerator added without its line.
    return "HTTP/1.0 500 Internal Server Error";
}
