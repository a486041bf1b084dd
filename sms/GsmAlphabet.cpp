/*
 * Converts between UTF-16 text and GSM codes, one code per septet, through two tables. DefaultCode
 * and ExtensionCode look a character up; GsmSeptetsOf and GsmSeptets both ask them in that order,
 * so the weight of a character matches the number of codes it produces. GsmText goes the other
 * way, taking the code itself as the index into the default table and searching the extension
 * table after an escape.
 */
#include "sms/GsmAlphabet.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Unicode of each default-alphabet code; the escape code has none (0).
constexpr std::array<char16_t, 128> Default = {
    u'@', u'\u00A3', u'$', u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'\n', u'\u00D8', u'\u00F8', u'\r', u'\u00C5', u'\u00E5',
    u'\u0394', u'_', u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', 0, u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
    u' ', u'!', u'"', u'#', u'\u00A4', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'\u00A1', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'\u00C4', u'\u00D6', u'\u00D1', u'\u00DC', u'\u00A7',
    u'\u00BF', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'\u00E4', u'\u00F6', u'\u00F1', u'\u00FC', u'\u00E0',
};

// The extension table: code after the escape, and its character.
constexpr std::array<std::pair<uint8_t, char16_t>, 10> Extension = {{
    {0x0A, u'\f'}, {0x14, u'^'}, {0x28, u'{'}, {0x29, u'}'}, {0x2F, u'\\'},
    {0x3C, u'['}, {0x3D, u'~'}, {0x3E, u']'}, {0x40, u'|'}, {0x65, u'\u20AC'},
}};

std::optional<uint8_t> DefaultCode(char16_t Unit)
{
    // U+0000 would otherwise match the escape's empty slot and come back as code 0x1B.
    if (Unit == 0)
        return std::nullopt;
    const auto found = std::find(Default.begin(), Default.end(), Unit);
    if (found == Default.end())
        return std::nullopt;
    return static_cast<uint8_t>(found - Default.begin());
}

std::optional<uint8_t> ExtensionCode(char16_t Unit)
{
    const auto found =
        std::find_if(Extension.begin(), Extension.end(), [Unit](const auto& e) { return e.second == Unit; });
    if (found == Extension.end())
        return std::nullopt;
    return found->first;
}

} // namespace

int GsmSeptetsOf(char16_t Unit)
{
    // Tests that a code exists, not its value: "@" has code 0 and still takes one septet.
    if (DefaultCode(Unit))
        return 1;
    return ExtensionCode(Unit) ? 2 : 0;
}

std::optional<std::vector<uint8_t>> GsmSeptets(std::u16string_view Text)
{
    std::vector<uint8_t> septets;
    septets.reserve(Text.size());
    for (char16_t unit : Text) {
        if (const std::optional<uint8_t> code = DefaultCode(unit)) {
            septets.push_back(*code);
        } else if (const std::optional<uint8_t> extension = ExtensionCode(unit)) {
            septets.push_back(GsmEscape);
            septets.push_back(*extension);
        } else {
            // One foreign character voids the whole result, which is how PlanQueueParts learns
            // that a text needs UCS2.
            return std::nullopt;
        }
    }
    return septets;
}

std::u16string GsmText(const std::vector<uint8_t>& Septets)
{
    std::u16string text;
    for (size_t i = 0; i < Septets.size(); ++i) {
        // Only the low seven bits count, which also keeps the index within the 128 entries.
        const uint8_t code = Septets[i] & 0x7F;
        if (code != GsmEscape) {
            text += Default[code];
            continue;
        }
        // An escape with nothing after it adds no character.
        if (++i == Septets.size())
            break;
        const uint8_t next = Septets[i] & 0x7F;
        const auto found =
            std::find_if(Extension.begin(), Extension.end(), [next](const auto& e) { return e.first == next; });
        // 1B 65 gives the euro sign; 1B 41 has no entry and gives "A".
        text += found == Extension.end() ? Default[next] : found->second;
    }
    return text;
}
