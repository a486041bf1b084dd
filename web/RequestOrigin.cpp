/*
 * Compares the authority named by a request's Origin or Referer with its Host, as text that
 * includes the port.
 */
#include "web/RequestOrigin.h"

#include "text/AsciiLower.h"
#include "text/TrimBlanks.h"

namespace {

constexpr std::string_view SchemeEnd = "://";

// "http://host:8080/setup.htm?mode=1" gives "host:8080"; a text without a scheme gives "".
std::string_view Authority(std::string_view Url)
{
    const size_t scheme = Url.find(SchemeEnd);
    if (scheme == std::string_view::npos)
        return {};
    Url.remove_prefix(scheme + SchemeEnd.size());
    // Without a path, query or fragment the search gives npos, and substr keeps the whole rest.
    return Url.substr(0, Url.find_first_of("/?#"));
}

} // namespace

bool FromOwnOrigin(std::string_view Origin, std::string_view Referer, std::string_view Host)
{
    Origin = TrimBlanks(Origin);
    Referer = TrimBlanks(Referer);
    const std::string_view named = !Origin.empty() ? Origin : Referer;
    if (named.empty())
        return true;
    const std::string_view authority = Authority(named);
    // "null" has no "://", so its authority is empty and the request is refused.
    return !authority.empty() && AsciiLower(authority) == AsciiLower(TrimBlanks(Host));
}
