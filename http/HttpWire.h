#pragma once
#include <cstddef>
#include <string_view>

// The bytes of the web interface's HTTP/1.0 dialogue, in one place.
namespace HttpWire {

// Request side. The header block is matched on its lower-cased copy.
inline constexpr std::string_view HeaderEnd = "\r\n\r\n";
inline constexpr std::string_view LineEnd = "\r\n";
inline constexpr std::string_view VersionMarker = " http/"; // "GET /x.htm HTTP/1.0"
inline constexpr std::string_view RootPage = "index.htm";   // "GET /" and "GET /docs/"
inline constexpr std::string_view ContentLength = "content-length";
inline constexpr std::string_view ContentTypeHeader = "content-type";

inline constexpr size_t MaxHeaderBytes = 2048; // header block, its blank line included
inline constexpr size_t MaxTargetChars = 255;  // a target of 256 characters is not answered
inline constexpr int MaxBodyBytes = 4095;      // a declared body of 4096 bytes or more is not read

// Reply side: "HTTP/1.0 200 OK\r\nServer: Qarn Server 1.0.0.1\r\n...\r\n\r\n".
inline constexpr std::string_view StatusOk = "HTTP/1.0 200 OK";
inline constexpr std::string_view StatusNotFound = "HTTP/1.0 404 Not Found";
inline constexpr std::string_view StatusAuthRequired = "HTTP/1.0 401 Authorization Required";
inline constexpr std::string_view ServerField = "Server: ";
inline constexpr std::string_view ContentTypeField = "Content-Type: ";
inline constexpr std::string_view ContentLengthField = "Content-Length: ";
inline constexpr std::string_view CharsetSuffix = "; charset=utf-8";
inline constexpr std::string_view HtmlType = "text/html";
inline constexpr std::string_view JsonType = "application/json";
inline constexpr std::string_view BasicChallenge = "WWW-Authenticate: Basic realm=\"\"";
inline constexpr std::string_view ServerNamePrefix = "Qarn Server ";

} // namespace HttpWire
