#include "sms/SendInput.h"

#include <charconv>
#include <cstdint>

std::string Trimmed(const std::string& Text)
{
    size_t start = 0;
    size_t end = Text.size();
    // Without the cast, UTF-8 bytes above 0x7F would be negative where char is signed and be cut
    // off as blanks.
    while (start < end && static_cast<unsigned char>(Text[start]) <= ' ')
        ++start;
    while (end > start && static_cast<unsigned char>(Text[end - 1]) <= ' ')
        --end;
    return Text.substr(start, end - start);
}

bool IsValidNumber(std::string_view Number)
{
    // from_chars takes no leading "+", so it is removed first.
    if (Number.starts_with('+'))
        Number.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(Number.data(), Number.data() + Number.size(), value);
    // Every character must be consumed, and a value beyond 9223372036854775807 comes back as an
    // error.
    return error == std::errc() && end == Number.data() + Number.size() && value > 0;
}

TResult<void, std::string> CheckSendInput(const std::string& Number, const std::string& Text)
{
    if (Text.empty())
        return std::string("Empty message text");
    if (Text.size() > MaxTextBytes)
        return std::string("Message text too large");
    if (Number.empty())
        return std::string("Empty phone number");
    if (Number.size() > MaxNumberChars)
        return "Phone number too large: " + Number;
    if (!IsValidNumber(Number))
        return "Invalid phone number: " + Number;
    return {};
}
