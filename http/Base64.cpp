/*
 * Turns Base64 text into bytes by shifting six bits per character into an accumulator and taking
 * out a byte whenever eight are ready.
 */
#include "http/Base64.h"

namespace {

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string DecodeBase64(std::string_view Text)
{
    std::string bytes;
    const size_t whole = Text.size() / 4 * 4;
    unsigned bits = 0;
    int bitCount = 0;
    for (size_t i = 0; i < whole; ++i) {
        const int sextet = SextetOf(Text[i]);
        if (sextet < 0)
            break;
        bits = ((bits << 6) | static_cast<unsigned>(sextet)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            // For "YWJj", Y and W make 24 * 64 + 22 = 1558 with 12 bits held, and 1558 >> 4 is 97,
            // "a"; the 4 bits left start the next byte.
            bytes += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return bytes;
}
