// The part plan: coding, part sizes, and surrogate pairs kept whole.
#include <gtest/gtest.h>

#include <string>

#include "sms/TextParts.h"

namespace {

// Times counts copies of the piece, not code units: 32 copies of a surrogate pair give 64 units.
std::u16string Repeat(std::u16string_view Piece, size_t Times)
{
    std::u16string out;
    for (size_t k = 0; k < Times; ++k)
        out += Piece;
    return out;
}

TEST(TextParts, CodingAndPartLengths)
{
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        const char* name;
        std::u16string text;
        TSmsCoding coding;
        // Lengths are in UTF-16 code units, one entry per part in order. Empty text still expects
        // one part, of length 0.
        std::vector<size_t> lengths;
    } cases[] = {
        {"empty", u"", TSmsCoding::Default7Bit, {0}},
        {"140 ASCII fit one", Repeat(u"a", 140), TSmsCoding::Default7Bit, {140}},
        {"141 ASCII", Repeat(u"a", 141), TSmsCoding::Default7Bit, {140, 1}},
        {"65 Cyrillic fit one", Repeat(u"\u0416", 65), TSmsCoding::Ucs2, {65}},
        {"131 Cyrillic", Repeat(u"\u0416", 131), TSmsCoding::Ucs2, {65, 65, 1}},
        {"a pair is two units", Repeat(emoji, 32) + u"a", TSmsCoding::Ucs2, {65}},
        {"a pair across the boundary moves whole", Repeat(u"ab", 1) + Repeat(emoji, 33), TSmsCoding::Ucs2, {64, 4}},
        {"a pair ending the first part stays", Repeat(u"a", 1) + Repeat(emoji, 32) + u"b", TSmsCoding::Ucs2, {65, 1}},
        {"pairs only", Repeat(emoji, 70), TSmsCoding::Ucs2, {64, 64, 12}},
    };
    for (const Case& c : cases) {
        const TTextParts plan = PlanTextParts(c.text);
        EXPECT_EQ(plan.Coding, c.coding) << c.name;
        std::vector<size_t> lengths;
        std::u16string joined;
        for (std::u16string_view part : plan.Parts) {
            lengths.push_back(part.size());
            joined += part;
            // A part ending in a high surrogate would mean a pair was cut. With "ab" and 33 emoji,
            // 2 + 31 * 2 = 64 units fit; the next pair would need units 65 and 66, so the first
            // part stops at 64 and two pairs, 4 units, follow.
            EXPECT_FALSE(!part.empty() && part.back() >= 0xD800 && part.back() < 0xDC00) << c.name;
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
        // Joining the parts must give the input back, which catches units lost, repeated or
        // reordered even where the lengths agree.
        EXPECT_EQ(joined, c.text) << c.name;
    }
}

} // namespace
