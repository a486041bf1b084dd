#include "web/RequestOrigin.h"

#include "text/AsciiLower.h"

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view SchemeEnd = "://";

std::string_view Trimmed(std::string_view Text)
{
    const size_t first = Text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return Text.substr(first, Text.find_last_not_of(Blanks) - first + 1);
}

// "http://host:8080/setup.htm?mode=1" gives "host:8080"; a text without a scheme gives "".
std::string_view Authority(std::string_view Url)
{
    const size_t scheme = Url.find(SchemeEnd);
    if (scheme == std::string_view::npos)
        return {};
    Url.remove_prefix(scheme + SchemeEnd.size());
    return Url.substr(0, Url.find_first_of("/?#"));
}

} // namespace

bool FromOwnOrigin(std::string_view Origin, std::string_view Referer, std::string_view Host)
{
    Origin = Trimmed(Origin);
    Referer = Trimmed(Referer);
    const std::string_view named = !Origin.empty() ? Origin : Referer;
    if (named.empty())
        return true;
    const std::string_view authority = Authority(named);
    return !authority.empty() && AsciiLower(authority) == AsciiLower(Trimmed(Host));
}
