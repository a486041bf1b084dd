#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "http/ContentType.h"
#include "http/HttpStatus.h"

// Heads of the reply forms, each ending with the blank line. The body goes out separately.

// "Qarn Server " + VersionText: "Qarn Server 1.0.0.1".
std::string ServerNameOf(std::string_view VersionText);

// "HTTP/1.0 200 OK", Server, "Content-Type: " MimeType (+ "; charset=utf-8" for text), Content-Length.
std::string FileReplyHead(std::string_view Server, std::string_view MimeType, TContentKind Kind, int64_t Length);
// "HTTP/1.0 200 OK", Server, "Content-Type: text/html; charset=utf-8", Content-Length.
std::string HtmlReplyHead(std::string_view Server, int64_t Length);
// "HTTP/1.0 404 Not Found", Server, "Content-Type: text/html; charset=utf-8", Content-Length.
std::string NotFoundReplyHead(std::string_view Server, int64_t Length);
// "HTTP/1.0 401 Authorization Required", Server, "WWW-Authenticate: Basic realm=\"\"".
std::string AuthChallengeHead(std::string_view Server);
// HttpStatusLine(Status), Server, "Content-Type: " ContentType, Content-Length, then ExtraLines
// (whole header lines, each ending with CR LF).
std::string StatusReplyHead(std::string_view Server, THttpStatus Status, std::string_view ContentType, int64_t Length,
                            std::string_view ExtraLines = "");
