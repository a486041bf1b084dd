#include "snpp/SnppMessageText.h"

#include "text/Cp1251.h"

namespace {

// The sequence length a lead byte announces; 0 for a byte no well-formed sequence begins with.
size_t LengthOfLead(unsigned char Lead)
{
    if (Lead < 0x80)
        return 1;
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return 2;
    if (Lead >= 0xE0 && Lead <= 0xEF)
        return 3;
    if (Lead >= 0xF0 && Lead <= 0xF4)
        return 4;
    return 0;
}

// The length of the well-formed sequence at the start of Bytes, or 0 when there is none.
size_t SequenceLength(std::string_view Bytes)
{
    const auto lead = static_cast<unsigned char>(Bytes[0]);
    const size_t length = LengthOfLead(lead);
    if (length <= 1)
        return length;
    if (Bytes.size() < length)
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
