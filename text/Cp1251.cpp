/*
 * Converts text between the Windows-1251 code page, UTF-16 and UTF-8. UTF-16 is the hub: each
 * source form is first widened, and the two direct conversions at the end chain two steps.
 * HighHalf serves both directions, by index when widening and by search when narrowing. No
 * conversion reports an error; what cannot be represented becomes a question mark or U+FFFD.
 */
#include "text/Cp1251.h"

#include <array>

namespace {

// Unicode code points of the bytes 0x80 to 0xFF. 0x98 has no character in the code page
// and maps to U+0098 so that every byte survives a round trip.
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Works on single UTF-16 units, so a character beyond U+FFFF, stored as a surrogate pair, becomes
// two question marks.
char ByteOf(char16_t Wide)
{
    if (Wide < 0x80)
        return static_cast<char>(Wide);
    // The index in the table is the byte less 0x80: 0x0410 stands at index 0x40 and gives the byte
    // 0xC0.
    for (size_t i = 0; i < HighHalf.size(); ++i)
        if (HighHalf[i] == Wide)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Puts the high bits in the lead byte and six bits in each following one. For 0x0416 that is 0xC0
// | 0x10 = D0, then 0x80 | 0x16 = 96. Callers must not pass surrogates, which this would encode as
// three bytes.
void AppendUtf8(std::string& Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

} // namespace

std::u16string Cp1251ToWide(std::string_view Text)
{
    std::u16string out;
    out.reserve(Text.size());
    // The bytes are read as unsigned; with a signed char those from 0x80 up would be negative and
    // pass for ASCII.
    for (unsigned char b : Text)
        out += b < 0x80 ? static_cast<char16_t>(b) : HighHalf[b - 0x80];
    return out;
}

std::string WideToCp1251(std::u16string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (char16_t w : Text)
        out += ByteOf(w);
    return out;
}

std::string WideToUtf8(std::u16string_view Text)
{
    std::string out;
    out.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        char32_t code = Text[i];
        const bool high = code >= 0xD800 && code < 0xDC00;
        // A high surrogate counts only with a low one right after it. The pair is joined here, and
        // the extra step of i keeps the low half from being read again.
        if (high && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (Text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code < 0xE000) {
            // A surrogate without its partner has no valid UTF-8 form, so it is replaced.
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

namespace {

// The well-formed UTF-8 sequences: for each lead byte, how many bytes follow and the range of
// the first of them (the rest are 80..BF). Leads C0, C1 and F5..FF begin none.
struct TUtf8Lead {
    // The default of -1 marks a byte that cannot begin a sequence; 0 is a complete ASCII
    // character.
    int Follow = -1;
    unsigned char Low = 0x80;
    unsigned char High = 0xBF;
};

TUtf8Lead Utf8Lead(unsigned char Lead)
{
    if (Lead < 0x80)
        return {0};
    if (Lead >= 0xC2 && Lead <= 0xDF)
        return {1};
    // A second byte below A0 would spell a character that fits in two bytes, and such overlong
    // forms are ill-formed.
    if (Lead == 0xE0)
        return {2, 0xA0, 0xBF};
    // The upper limit 9F keeps out D800 to DFFF, the surrogates. This test must stay before the
    // one for E1 to EF, which includes ED.
    if (Lead == 0xED)
        return {2, 0x80, 0x9F};
    if (Lead >= 0xE1 && Lead <= 0xEF)
        return {2};
    if (Lead == 0xF0)
        return {3, 0x90, 0xBF};
    // The upper limit 8F ends the range at U+10FFFF, the last code point.
    if (Lead == 0xF4)
        return {3, 0x80, 0x8F};
    if (Lead >= 0xF1 && Lead <= 0xF3)
        return {3};
    return {};
}

void AppendUtf16(std::u16string& Out, char32_t Code)
{
    if (Code < 0x10000) {
        Out += static_cast<char16_t>(Code);
        return;
    }
    // Leaves 20 bits, ten for each half. U+1F600 gives 0xF600, so the units are 0xD800 + 0x3D =
    // D83D and 0xDC00 + 0x200 = DE00.
    Code -= 0x10000;
    Out += static_cast<char16_t>(0xD800 + (Code >> 10));
    Out += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
}

} // namespace

// Each maximal part of an ill-formed sequence becomes one U+FFFD, as browsers decode it.
std::u16string Utf8ToWide(std::string_view Text)
{
    std::u16string out;
    out.reserve(Text.size());
    size_t i = 0;
    while (i < Text.size()) {
        const auto lead = static_cast<unsigned char>(Text[i++]);
        const TUtf8Lead form = Utf8Lead(lead);
        if (form.Follow < 0) {
            out += u'\uFFFD';
            continue;
        }
        // Strips the length marker from the lead byte: with two bytes to follow the mask is 0x1F,
        // which turns E2 into 2.
        char32_t code = lead & (0x7F >> form.Follow);
        int taken = 0;
        for (; taken < form.Follow && i < Text.size(); ++taken, ++i) {
            const auto next = static_cast<unsigned char>(Text[i]);
            const unsigned char low = taken == 0 ? form.Low : 0x80;
            const unsigned char high = taken == 0 ? form.High : 0xBF;
            // The offending byte is not consumed, so the outer loop reads it as a new lead: D0 41
            // gives U+FFFD and then "A".
            if (next < low || next > high)
                break;
            code = (code << 6) | (next & 0x3F);
        }
        // Fewer bytes than announced, through a wrong byte or the end of the text, give one
        // replacement for the whole part.
        if (taken == form.Follow)
            AppendUtf16(out, code);
        else
            out += u'\uFFFD';
    }
    return out;
}

std::string Cp1251ToUtf8(std::string_view Text) { return WideToUtf8(Cp1251ToWide(Text)); }

// U+FFFD is not in the code page, so ill-formed input ends up as question marks.
std::string Utf8ToCp1251(std::string_view Text) { return WideToCp1251(Utf8ToWide(Text)); }
