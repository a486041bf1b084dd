/*
 * Splits an authorization value into scheme and token and decodes the token only when the scheme
 * is Basic.
 */
#include "http/BasicAuthorization.h"

#include "http/Base64.h"
#include "text/AsciiLower.h"
#include "text/TrimBlanks.h"

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view BasicScheme = "basic";

} // namespace

std::optional<std::string> BasicCredentials(std::string_view Authorization)
{
    // With the outer blanks gone, the first blank found ends the scheme; a lone "Basic" has none
    // and gives no credentials.
    const std::string_view value = TrimBlanks(Authorization);
    const size_t end = value.find_first_of(Blanks);
    if (end == std::string_view::npos || AsciiLower(value.substr(0, end)) != BasicScheme)
        return std::nullopt;
    return DecodeBase64(TrimBlanks(value.substr(end)));
}
