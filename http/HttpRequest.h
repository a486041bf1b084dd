#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "http/ContentType.h"

// The method a request is dispatched under; None is not dispatched at all.
enum class THttpMethod { None = 0, Head = 1, Get = 2, Post = 3 };

// "", "HEAD", "GET", "POST".
std::string_view HttpMethodName(THttpMethod Method);

// One request as the page handlers see it. Texts are bytes as they came from the wire.
struct THttpRequest {
    std::string PeerAddress; // "127.0.0.1"; empty when unknown
    std::string RawHeader;   // request line, header lines and the blank line, as received
    std::string Header;      // RawHeader with A-Z lower-cased, same positions
    std::string Method;      // "HEAD", "GET" or "POST" (a GET with a query is a "POST")
    bool Posted = false;     // the request line itself says POST
    std::string Path;        // "dir/page.htm": lower case, no query
    std::string FormData;    // url-encoded fields of the query and/or the body
    std::string MimeType;    // from the extension; empty when not in ContentTypes
    TContentKind ContentKind = TContentKind::Text;
    std::string StatusText;  // set by the page dispatchers
    int StatusCode = 0;
    std::string Body;          // a JSON body (TJsonBodyRule), whole
    bool BodyTooLarge = false; // a JSON body was declared longer than the rule's limit: not read

    // Value of the header line called Name (lower case), from just after its colon to the
    // line end: "Content-Length: 12" gives " 12". Empty when absent.
    std::string GetHeader(std::string_view Name) const;
    // Decoded value of the url-encoded field Name of FormData; empty when absent.
    std::string GetField(std::string_view Name) const;
};

// Which requests may carry a JSON body and how long one may be: a POST whose Path starts with
// PathPrefix and whose Content-Type is application/json. An empty prefix takes none.
struct TJsonBodyRule {
    std::string PathPrefix; // "api/"
    size_t Limit = 0;       // bytes
};

// What the connection does once the header block is parsed.
struct TRequestPlan {
    // False when the block has no known method or no " http/": closed at once, unanswered.
    bool Answered = false;
    // None: nothing is called or sent, but the connection still lingers.
    THttpMethod Dispatch = THttpMethod::None;
    // Bytes of body to read; empty when the length is missing, malformed or too large.
    std::optional<int> BodyLength;
    // A POST with a query keeps the query and appends the body; otherwise a body replaces it.
    bool AppendBody = false;
    // Bytes of a JSON body to read into the request's Body, instead of BodyLength.
    std::optional<size_t> JsonLength;
};

// Path as the site's events and its not-found page have always named it: "dir\page.htm", a
// "\" for every "/".
std::string BackslashPath(std::string_view Path);

// Fills Request from a complete header block and tells what to do next.
TRequestPlan ParseRequestHead(std::string RawHeader, THttpRequest& Request, const TJsonBodyRule& Json = {});
// Puts a body read as Plan said into Request's form data.
void StoreRequestBody(const TRequestPlan& Plan, const std::string& Body, THttpRequest& Request);

// A declared body length: decimal, leading blanks allowed, nothing after the digits.
std::optional<int> ParseContentLength(std::string_view Value);

