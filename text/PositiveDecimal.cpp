/*
 * Parses with from_chars, which stops at the first character that does not fit, so the end is
 * checked too.
 */
#include "text/PositiveDecimal.h"

#include <charconv>

std::optional<int64_t> PositiveDecimal(std::string_view Text)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || Text[0] == '-' || error != std::errc() || end != Text.data() + Text.size() || value < 1)
        return std::nullopt;
    return value;
}
