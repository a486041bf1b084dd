/*
 * Cuts one field out of url-encoded text and decodes it. Decode refuses a value by returning an
 * empty optional, which DecodeFormField turns into the raw text.
 */
#include "http/FormField.h"

#include <optional>

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Empty when the value must be returned raw.
std::optional<std::string> Decode(std::string_view Raw)
{
    for (const char c : Raw)
        if (static_cast<unsigned char>(c) > 127)
            return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < Raw.size(); ++i) {
        const char c = Raw[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            // "100%4" at the end: the "%" and its one character are dropped.
            if (i + 2 >= Raw.size()) {
                ++i;
                continue;
            }
            const int high = HexDigit(Raw[i + 1]);
            const int low = HexDigit(Raw[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%2B" gives 2 * 16 + 11 = 43, a "+" that is appended directly and so never becomes a
            // blank.
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            bytes += c;
        }
    }
    // A value such as "%4" loses both characters and ends empty, so the caller gives back "%4"
    // itself.
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

} // namespace

std::string DecodeFormField(std::string_view FormData, std::string_view Name)
{
    const std::string key = std::string(Name) + "=";
    const size_t at = FormData.find(key);
    if (at == std::string_view::npos)
        return {};
    std::string_view raw = FormData.substr(at + key.size());
    // The cut comes before decoding, so an escaped "%26" stays inside the value; with no "&" left,
    // npos keeps the rest.
    raw = raw.substr(0, raw.find('&'));
    return Decode(raw).value_or(std::string(raw));
}
