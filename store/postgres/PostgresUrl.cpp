/*
 * Recognises PostgreSQL URLs and finds the password inside a URL, either to mask it or to hand it
 * out. Both uses rest on spans, a position and length in the given string, which one helper looks
 * up before the '@' of the user part and another among the query parameters.
 */
#include "store/postgres/PostgresUrl.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array Schemes{"postgresql://", "postgres://"};
constexpr std::string_view PasswordParameter = "password=";
constexpr const char* Mask = "***";

// Where the password of Url lies: its first character and its length; npos when none.
struct TSpan {
    size_t At = std::string::npos;
    size_t Length = 0;
};

// Where the authority of any "scheme://" URL begins; 0 for none.
size_t AuthorityStart(const std::string& Url)
{
    const size_t separator = Url.find("://");
    return separator == std::string::npos ? 0 : separator + 3;
}

TSpan UserPartPassword(const std::string& Url)
{
    const size_t start = AuthorityStart(Url);
    const size_t end = std::min(Url.find_first_of("/?", start), Url.size());
    const size_t at = Url.rfind('@', end - 1);
    if (start == 0 || at == std::string::npos || at < start)
        return {};
    const size_t colon = Url.find(':', start);
    if (colon == std::string::npos || colon > at)
        return {};
    return {colon + 1, at - colon - 1};
}

TSpan ParameterPassword(const std::string& Url)
{
    const size_t query = Url.find('?');
    for (size_t at = query; at != std::string::npos; at = Url.find('&', at + 1)) {
        // Here at stands on '?' or '&', so the name is compared right after a separator and a
        // longer name ending in password= does not match.
        if (Url.compare(at + 1, PasswordParameter.size(), PasswordParameter) != 0)
            continue;
        const size_t value = at + 1 + PasswordParameter.size();
        return {value, std::min(Url.find('&', value), Url.size()) - value};
    }
    return {};
}

} // namespace

bool IsPostgresUrl(const std::string& Url)
{
    for (const std::string_view scheme : Schemes)
        if (Url.starts_with(scheme))
            return true;
    return false;
}

std::string MaskedUrl(const std::string& Url)
{
    std::string masked = Url;
    // The parameter lies after the user part: replacing it first keeps the user part's place.
    for (const TSpan span : {ParameterPassword(Url), UserPartPassword(Url)})
        if (span.At != std::string::npos)
            masked.replace(span.At, span.Length, Mask);
    return masked;
}

std::string UrlPassword(const std::string& Url)
{
    // The user part wins; an empty password there falls through to the parameter.
    for (const TSpan span : {UserPartPassword(Url), ParameterPassword(Url)})
        if (span.At != std::string::npos && span.Length != 0)
            return Url.substr(span.At, span.Length);
    return {};
}
