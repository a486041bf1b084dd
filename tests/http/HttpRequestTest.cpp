#include <gtest/gtest.h>

#include <string>

#include "http/HttpRequest.h"

namespace {

struct TParseCase {
    const char* Name;
    std::string Head;
    // Not the same as having a handler to call: the target of 256 characters is Answered, yet its
    // Dispatch is None.
    bool Answered;
    // The method after parsing, which can differ from the one sent: a GET with a query is
    // dispatched as a Post.
    THttpMethod Dispatch;
    std::string Path;
    std::string FormData;
    std::string MimeType;
    TContentKind Kind;
};

const TParseCase ParseCases[] = {
    {"root", "GET / HTTP/1.1\r\n\r\n", true, THttpMethod::Get, "index.htm", "", "text/html", TContentKind::Text},
    {"upper case target", "GET /INDEX.HTM HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "index.htm", "", "text/html",
     TContentKind::Text},
    {"subdirectory", "GET /Dir/Page.HTML HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "dir/page.html", "", "text/html",
     TContentKind::Text},
    {"directory gets its index", "GET /docs/ HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "docs/index.htm", "",
     "text/html", TContentKind::Text},
    {"query makes a post", "GET /send.htm?p1=%2B7902&p2=Hi+there HTTP/1.0\r\n\r\n", true, THttpMethod::Post,
     "send.htm", "p1=%2B7902&p2=Hi+there", "", TContentKind::Text},
    {"query keeps its case", "GET /State.htm?Mode=1 HTTP/1.0\r\n\r\n", true, THttpMethod::Post, "state.htm", "Mode=1",
     "", TContentKind::Text},
    {"query mark last stays a get", "GET /send.htm? HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "send.htm?", "", "",
     TContentKind::Text},
    {"query mark first stays a get", "GET /?x=1 HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "?x=1", "", "",
     TContentKind::Text},
    {"head keeps its query in the path", "HEAD /a.htm?x=1 HTTP/1.0\r\n\r\n", true, THttpMethod::Head, "a.htm?x=1", "",
     "", TContentKind::Text},
    {"head", "HEAD /logo.GIF HTTP/1.0\r\n\r\n", true, THttpMethod::Head, "logo.gif", "", "image/gif",
     TContentKind::Image},
    {"post", "POST /send.htm HTTP/1.0\r\n\r\n", true, THttpMethod::Post, "send.htm", "", "text/html",
     TContentKind::Text},
    {"text type", "GET /a.txt HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "a.txt", "", "text", TContentKind::Text},
    {"other type", "GET /a.zip HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "a.zip", "", "application/zip",
     TContentKind::Other},
    {"unknown type", "GET /a.css HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "a.css", "", "", TContentKind::Text},
    {"no leading slash keeps a blank", "GET a.htm HTTP/1.0\r\n\r\n", true, THttpMethod::Get, " a.htm", "", "text/html",
     TContentKind::Text},
    {"dot dot stays", "GET /a/../b.htm HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "a/../b.htm", "", "text/html",
     TContentKind::Text},
    {"a backslash stays", "GET /Docs\\Page.htm HTTP/1.0\r\n\r\n", true, THttpMethod::Get, "docs\\page.htm", "",
     "text/html", TContentKind::Text},
    {"255 characters", "GET /" + std::string(251, 'a') + ".htm HTTP/1.0\r\n\r\n", true, THttpMethod::Get,
     std::string(251, 'a') + ".htm", "", "text/html", TContentKind::Text},
    {"256 characters are not dispatched", "GET /" + std::string(252, 'a') + ".htm HTTP/1.0\r\n\r\n", true,
     THttpMethod::None, "", "", "", TContentKind::Text},
    {"unknown method", "PUT /a.htm HTTP/1.0\r\n\r\n", false, THttpMethod::None, "", "", "", TContentKind::Text},
    {"method needs its blank", "GETX /a.htm HTTP/1.0\r\n\r\n", false, THttpMethod::None, "", "", "",
     TContentKind::Text},
    {"no version", "GET /\r\n\r\n", false, THttpMethod::None, "", "", "", TContentKind::Text},
};

} // namespace

TEST(HttpRequest, ParsesTheRequestLine)
{
    for (const TParseCase& row : ParseCases) {
        SCOPED_TRACE(row.Name);
        THttpRequest request;
        const TRequestPlan plan = ParseRequestHead(row.Head, request);
        EXPECT_EQ(plan.Answered, row.Answered);
        // Comparing names makes a mismatch print words instead of raw enum values.
        EXPECT_EQ(HttpMethodName(plan.Dispatch), HttpMethodName(row.Dispatch));
        // Method follows the dispatch, so a GET with a query reads as a POST here too.
        EXPECT_EQ(request.Method, HttpMethodName(row.Dispatch));
        EXPECT_EQ(request.Path, row.Path);
        EXPECT_EQ(request.FormData, row.FormData);
        EXPECT_EQ(request.MimeType, row.MimeType);
        EXPECT_EQ(ContentKindName(request.ContentKind), ContentKindName(row.Kind));
        // RawHeader keeps the head byte for byte, with its closing blank line; for Header only the
        // length is checked.
        EXPECT_EQ(request.RawHeader, row.Head);
        EXPECT_EQ(request.Header.size(), row.Head.size());
    }
}

namespace {

struct TBodyCase {
    const char* Name;
    std::string Head;
    // No value means that there is no body to read. Zero is different: an empty body is still
    // stored, and it wipes the query of a GET.
    std::optional<int> BodyLength;
    std::string Body;
    std::string FormData; // after the body is stored
};

// The method sent decides how a body is stored. A POST appends it to the query without a
// separator, so x=1 and p1=1 become x=1p1=1, while a GET has its query replaced. Lengths from 0 to
// 4095 are planned; a larger, negative, malformed or missing one leaves FormData as the head set
// it.
const TBodyCase BodyCases[] = {
    {"post body", "POST /send.htm HTTP/1.0\r\nContent-Length: 4\r\n\r\n", 4, "p1=1", "p1=1"},
    {"post query then body", "POST /send.htm?x=1 HTTP/1.0\r\nContent-Length: 4\r\n\r\n", 4, "p1=1", "x=1p1=1"},
    {"get query replaced by body", "GET /send.htm?x=1 HTTP/1.0\r\nContent-Length: 4\r\n\r\n", 4, "p1=1", "p1=1"},
    {"zero length empties a get query", "GET /send.htm?x=1 HTTP/1.0\r\nContent-Length: 0\r\n\r\n", 0, "", ""},
    {"no blank after the colon", "POST /a.htm HTTP/1.0\r\ncontent-length:3\r\n\r\n", 3, "a=b", "a=b"},
    {"largest body", "POST /a.htm HTTP/1.0\r\nContent-Length: 4095\r\n\r\n", 4095, "", ""},
    {"too large a body", "POST /a.htm?q=1 HTTP/1.0\r\nContent-Length: 4096\r\n\r\n", std::nullopt, "", "q=1"},
    {"5000 is not read", "POST /a.htm HTTP/1.0\r\nContent-Length: 5000\r\n\r\n", std::nullopt, "", ""},
    {"negative length", "POST /a.htm?q=1 HTTP/1.0\r\nContent-Length: -1\r\n\r\n", std::nullopt, "", "q=1"},
    {"malformed length", "POST /a.htm?q=1 HTTP/1.0\r\nContent-Length: 4x\r\n\r\n", std::nullopt, "", "q=1"},
    {"missing length", "POST /a.htm?q=1 HTTP/1.0\r\n\r\n", std::nullopt, "", "q=1"},
    {"length in the request line only", "POST /content-length:4 HTTP/1.0\r\n\r\n", std::nullopt, "", ""},
};

} // namespace

TEST(HttpRequest, PlansTheBody)
{
    for (const TBodyCase& row : BodyCases) {
        SCOPED_TRACE(row.Name);
        THttpRequest request;
        const TRequestPlan plan = ParseRequestHead(row.Head, request);
        EXPECT_EQ(plan.BodyLength, row.BodyLength);
        // The body is stored only for a planned length, so the rows without one show FormData as
        // parsing left it.
        if (plan.BodyLength)
            StoreRequestBody(plan, row.Body, request);
        EXPECT_EQ(request.FormData, row.FormData);
    }
}

TEST(HttpRequest, GetHeaderKeepsTheBlankAfterTheColon)
{
    THttpRequest request;
    // The names are sent in mixed case and looked up in lower case. Blanks on both sides of a
    // value are kept, so callers have to allow for them.
    ParseRequestHead("GET / HTTP/1.0\r\nContent-Length:12\r\nX-Name:  Mixed Case \r\nHost: a\r\n\r\n", request);
    EXPECT_EQ(request.GetHeader("content-length"), "12");
    EXPECT_EQ(request.GetHeader("x-name"), "  Mixed Case ");
    EXPECT_EQ(request.GetHeader("host"), " a");
    EXPECT_EQ(request.GetHeader("missing"), "");
    EXPECT_EQ(request.GetHeader("get / http/1.0"), "") << "the request line is never a header";

    // The same request object is parsed again: the result " 7" shows that the earlier value "12"
    // is gone and that the header with a blank before its colon was passed over.
    ParseRequestHead("GET / HTTP/1.0\r\nContent-Length : 12\r\nContent-Length: 7\r\n\r\n", request);
    EXPECT_EQ(request.GetHeader("content-length"), " 7") << "the colon must follow the name";
}

TEST(HttpRequest, ContentLengthConversion)
{
    // Leading blanks, tabs and a sign are accepted, but nothing may follow the digits. 99999999999
    // does not fit an int and gives no value. A negative number converts here; it is
    // ParseRequestHead that plans no body for it.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},       {" 12", 12},          {"\t 7", 7},  {"+5", 5},          {"-5", -5},
        {"", std::nullopt}, {"12 ", std::nullopt}, {"1x", std::nullopt}, {"99999999999", std::nullopt},
        {" ", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ParseContentLength(text), value) << '"' << text << '"';
}

namespace {

struct TJsonCase {
    const char* Name;
    std::string Head;
    // Set only when the JSON rule applies and the length is within its limit.
    std::optional<size_t> JsonLength;
    // Reported apart from a missing JsonLength, which alone does not tell an oversized body from
    // an unreadable length.
    bool TooLarge;
    std::optional<int> FormLength; // the form rule, which a JSON request never takes
};

const TJsonBodyRule ApiRule{"api/", 100};

const TJsonCase JsonCases[] = {
    {"json post under the prefix", "POST /api/v1/m HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 12\r\n\r\n",
     12, false, std::nullopt},
    {"at the limit", "POST /api/m HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n", 100, false,
     std::nullopt},
    {"one past the limit", "POST /api/m HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 101\r\n\r\n",
     std::nullopt, true, std::nullopt},
    {"a length past every integer",
     "POST /api/m HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 99999999999999999999\r\n\r\n",
     std::nullopt, false, std::nullopt},
    {"type in any case with parameters",
     "POST /api/m HTTP/1.0\r\ncontent-type:  Application/JSON; charset=utf-8\r\nContent-Length: 2\r\n\r\n", 2, false,
     std::nullopt},
    {"form type keeps the form rule", "POST /api/m HTTP/1.0\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\n",
     std::nullopt, false, 2},
    {"json outside the prefix keeps the form rule",
     "POST /send.htm HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n", std::nullopt, false, 2},
    {"a backslash is no separator of the prefix",
     "POST /api\\m HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n", std::nullopt, false, 2},
    {"a get with a query is no json post",
     "GET /api/m?a=1 HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n", std::nullopt, false, 2},
};

} // namespace

TEST(HttpRequest, PlansAJsonBodyByItsRule)
{
    for (const TJsonCase& row : JsonCases) {
        SCOPED_TRACE(row.Name);
        THttpRequest request;
        // The rule is an optional argument; the other tests leave it out and see form bodies only.
        const TRequestPlan plan = ParseRequestHead(row.Head, request, ApiRule);
        EXPECT_EQ(plan.JsonLength, row.JsonLength);
        EXPECT_EQ(request.BodyTooLarge, row.TooLarge);
        EXPECT_EQ(plan.BodyLength, row.FormLength);
    }
}
