#include "http/HttpRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "http/FormField.h"
#include "http/HttpWire.h"
#include "text/AsciiLower.h"
#include "text/TrimBlanks.h"

namespace {

// Each word with its blank: "get " matches "get /", never "getx /".
constexpr std::array<std::pair<std::string_view, THttpMethod>, 3> MethodWords{{
    {"head ", THttpMethod::Head},
    {"get ", THttpMethod::Get},
    {"post ", THttpMethod::Post},
}};

// Header must already be lower case. The size returned includes the blank, so it is the offset of
// the target's first character.
std::optional<std::pair<size_t, THttpMethod>> MatchMethod(std::string_view Header)
{
    for (const auto& [word, method] : MethodWords)
        if (Header.starts_with(word))
            return std::pair{word.size(), method};
    return std::nullopt;
}

// Target text after the "?" when the query splits off: "send.htm?p1=1" gives "p1=1";
// "send.htm?" and "?x" keep their mark.
std::optional<size_t> QueryMark(const std::string& Path)
{
    const size_t mark = Path.find('?');
    if (mark == std::string::npos || mark == 0 || mark + 1 == Path.size())
        return std::nullopt;
    return mark;
}

} // namespace

std::string_view HttpMethodName(THttpMethod Method)
{
    switch (Method) {
    case THttpMethod::None:
        return "";
    case THttpMethod::Head:
        return "HEAD";
    case THttpMethod::Get:
        return "GET";
    case THttpMethod::Post:
        return "POST";
    }
    return "";
}

std::string THttpRequest::GetHeader(std::string_view Name) const
{
    // The line end in front ties the match to the start of a header line, so "length" is not found
    // inside "content-length:". With repeated headers the first one counts.
    const std::string key = std::string(HttpWire::LineEnd) + std::string(Name) + ":";
    const size_t at = Header.find(key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size();
    const size_t to = RawHeader.find(HttpWire::LineEnd, from);
    return RawHeader.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string THttpRequest::GetField(std::string_view Name) const { return DecodeFormField(FormData, Name); }


// Gives nothing for blank, malformed or overflowing input. With a signed T a value such as "-5" is
// parsed, so callers must check the range.
template <typename T> std::optional<T> ParseDecimalLength(std::string_view Value)
{
    const size_t first = Value.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    Value.remove_prefix(first);
    // from_chars takes no leading plus sign, so it is removed here to let "+12" pass.
    if (Value.starts_with('+'))
        Value.remove_prefix(1);
    T length = 0;
    const auto [end, error] = std::from_chars(Value.data(), Value.data() + Value.size(), length);
    // The end check refuses leftovers: "12 " or "12a" stops after the 2 and gives nothing.
    if (error != std::errc() || end != Value.data() + Value.size())
        return std::nullopt;
    return length;
}

// "Application/JSON; charset=utf-8" is JSON.
bool IsJsonType(std::string_view Value)
{
    return AsciiLower(TrimBlanks(Value.substr(0, Value.find(';')))) == HttpWire::JsonType;
}

// Plans the JSON body Rule allows Request; false when it does not apply.
bool PlanJsonBody(const TJsonBodyRule& Rule, THttpRequest& Request, TRequestPlan& Plan)
{
    // Path must be filled by now, and the prefix is compared with its stored form, lower case with
    // "\" separators. Posted is tested rather than the dispatch, because a GET with a query is
    // dispatched as a POST.
    if (Rule.PathPrefix.empty() || !Request.Posted || !Request.Path.starts_with(Rule.PathPrefix) ||
        !IsJsonType(Request.GetHeader(HttpWire::ContentTypeHeader)))
        return false;
    // A missing or malformed length plans no read but still gives true, so the body is not taken
    // as form data instead.
    const auto length = ParseDecimalLength<uint64_t>(Request.GetHeader(HttpWire::ContentLength));
    if (length && *length > Rule.Limit)
        Request.BodyTooLarge = true;
    else if (length)
        Plan.JsonLength = static_cast<size_t>(*length);
    return true;
}

std::optional<int> ParseContentLength(std::string_view Value) { return ParseDecimalLength<int>(Value); }

std::string BackslashPath(std::string_view Path)
{
    std::string shown(Path);
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

TRequestPlan ParseRequestHead(std::string RawHeader, THttpRequest& Request, const TJsonBodyRule& Json)
{
    Request.RawHeader = std::move(RawHeader);
    Request.Header = AsciiLower(Request.RawHeader);
    Request.ContentKind = TContentKind::Text;
    const std::string& header = Request.Header;

    TRequestPlan plan;
    const auto method = MatchMethod(header);
    const size_t version = header.find(HttpWire::VersionMarker);
    if (!method || version == std::string::npos)
        return plan;
    plan.Answered = true;
    auto [wordLength, dispatch] = *method;
    Request.Posted = dispatch == THttpMethod::Post;

    // "get /a.htm http/1.0": the target is "a.htm". Without its "/" ("get a.htm http/1.0")
    // the target starts at the blank, so " a.htm" matches no page. The marker cannot come
    // before the start: both begin at a blank.
    const size_t start = header[wordLength] == '/' ? wordLength + 1 : wordLength - 1;
    const size_t length = version - start;
    if (length == 0) {
        Request.Path = HttpWire::RootPage;
        Request.MimeType = HttpWire::HtmlType;
    } else if (length > HttpWire::MaxTargetChars) {
        dispatch = THttpMethod::None;
    } else {
        std::string path = header.substr(start, length);
        if (path.ends_with('/'))
            path += HttpWire::RootPage;
        // Matched before the query is cut: a target with a query gets no type.
        if (const TContentType* type = FindContentType(path)) {
            Request.ContentKind = type->Kind;
            Request.MimeType = type->MimeType;
        }
        if (dispatch == THttpMethod::Get || dispatch == THttpMethod::Post) {
            if (const auto mark = QueryMark(path)) {
                // The query keeps its letter case: taken from the raw header.
                Request.FormData = Request.RawHeader.substr(start + *mark + 1, length - *mark - 1);
                plan.AppendBody = dispatch == THttpMethod::Post;
                dispatch = THttpMethod::Post;
                path.resize(*mark);
            }
        }
        Request.Path = std::move(path);
    }

    if (!PlanJsonBody(Json, Request, plan)) {
        const auto bodyLength = ParseContentLength(Request.GetHeader(HttpWire::ContentLength));
        if (bodyLength && *bodyLength >= 0 && *bodyLength <= HttpWire::MaxBodyBytes)
            plan.BodyLength = bodyLength;
    }
    plan.Dispatch = dispatch;
    Request.Method = HttpMethodName(dispatch);
    return plan;
}

void StoreRequestBody(const TRequestPlan& Plan, const std::string& Body, THttpRequest& Request)
{
    // Plan must come from parsing this same Request: that step already put the query in FormData,
    // and "p1=1" from it has to survive the body.
    if (Plan.AppendBody)
        Request.FormData += Body;
    else
        Request.FormData = Body;
}
