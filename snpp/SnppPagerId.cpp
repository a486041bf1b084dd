/*
 * Checks a pager ID's characters first and its numeric value last, without changing the text.
 */
#include "snpp/SnppPagerId.h"

#include <charconv>
#include <cstdint>

namespace {

constexpr size_t MaxPagerIdLength = 19;

} // namespace

bool IsValidPagerId(std::string_view PagerId)
{
    if (PagerId.empty() || PagerId.size() > MaxPagerIdLength)
        return false;
    std::string_view digits = PagerId;
    // std::from_chars accepts no leading plus, so it is cut off, though it still counts towards
    // the 19 characters.
    if (digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    for (const char c : digits)
        if (c < '0' || c > '9')
            return false;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && value > 0;
}
