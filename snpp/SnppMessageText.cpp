#include "snpp/SnppMessageText.h"

#include "text/Cp1251.h"

namespace {

// The length of the well-formed sequence at the start of Bytes, or 0 when there is none.
size_t SequenceLength(std::string_view Bytes)
{
    const auto lead = static_cast<unsigned char>(Bytes[0]);
    if (lead < 0x80)
        return 1;
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4                                     ? 4
                                                                                           : 0;
    if (length == 0 || Bytes.size() < length)
        return 0;
    // The second byte's range excludes the overlong forms, the surrogates and beyond U+10FFFF.
    const auto second = static_cast<unsigned char>(Bytes[1]);
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(Bytes[k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

} // namespace

bool IsMultiByteUtf8(std::string_view Bytes)
{
    bool multiByte = false;
    while (!Bytes.empty()) {
        const size_t length = SequenceLength(Bytes);
        if (length == 0)
            return false;
        multiByte = multiByte || length > 1;
        Bytes.remove_prefix(length);
    }
    return multiByte;
}

std::u16string SnppMessageText(std::string_view Bytes)
{
    return IsMultiByteUtf8(Bytes) ? Utf8ToWide(Bytes) : Cp1251ToWide(Bytes);
}
