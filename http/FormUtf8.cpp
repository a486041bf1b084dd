#include "http/FormUtf8.h"

#include <cstdint>

std::u16string DecodeFormUtf8(std::string_view Bytes)
{
    std::u16string wide;
    uint32_t code = 0;
    int expected = 0; // continuation bytes still to come
    for (const char byte : Bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            wide += static_cast<char16_t>(b);
        } else if ((b & 0xC0) == 0xC0) {
            // 110xxxxx one more, 1110xxxx two more, ... 11111110 six more (at most six counted)
            int ones = 0;
            while (ones < 6 && (b & (0x40 >> ones)) != 0)
                ++ones;
            expected = ones;
            code = b & (0x3F >> ones);
        } else if (expected > 0) {
            code = (code << 6) | (b & 0x3F);
            if (--expected == 0)
                wide += static_cast<char16_t>(code & 0xFFFF);
        }
    }
    return wide;
}
