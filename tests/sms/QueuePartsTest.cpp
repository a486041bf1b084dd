/*
 * Checks how a text is split into message parts and how characters map to the GSM alphabet with
 * its extension table. The plan picks 7-bit coding when the alphabet can hold the text and UCS2
 * otherwise, then cuts without splitting a character. The rows sit on either side of each limit,
 * where an error of one shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sms/GsmAlphabet.h"
#include "sms/QueueParts.h"

namespace {

const std::u16string Emoji = u"\U0001F600"; // one character, two UTF-16 units

std::u16string Repeat(const std::u16string& Piece, size_t Times)
{
    std::u16string text;
    for (size_t i = 0; i < Times; ++i)
        text += Piece;
    return text;
}

struct TCase {
    const char* Name;
    std::u16string Text;
    TSmsCoding Coding;
    std::vector<size_t> PartUnits; // UTF-16 units of each part
};

TEST(QueueParts, PlansPartsAtTheBoundaries)
{
    // One message holds 160 septets or 70 UTF-16 units. With several parts, a six-octet header
    // leaves 134 of 140 octets, hence 153 septets or 67 units. A euro sign costs two septets, so
    // 76 fill 152 and the last septet stays empty. An emoji after 66 units would be cut in half at
    // 67, so it moves to the next part whole.
    const std::vector<TCase> cases = {
        {"160 septets fit one", Repeat(u"a", 160), TSmsCoding::Default7Bit, {160}},
        {"161 need two", Repeat(u"a", 161), TSmsCoding::Default7Bit, {153, 8}},
        {"306 fill two", Repeat(u"a", 306), TSmsCoding::Default7Bit, {153, 153}},
        {"307 need three", Repeat(u"a", 307), TSmsCoding::Default7Bit, {153, 153, 1}},
        {"escapes count two", Repeat(u"\u20AC", 80), TSmsCoding::Default7Bit, {80}},
        {"81 escapes exceed one", Repeat(u"\u20AC", 81), TSmsCoding::Default7Bit, {76, 5}},
        {"escape at a part boundary moves on", Repeat(u"a", 152) + u"{" + Repeat(u"b", 8), TSmsCoding::Default7Bit,
         {152, 9}},
        {"greek is in the alphabet", Repeat(u"\u03A9", 160), TSmsCoding::Default7Bit, {160}},
        {"70 UCS2 fit one", Repeat(u"\u0416", 70), TSmsCoding::Ucs2, {70}},
        {"71 UCS2 need two", Repeat(u"\u0416", 71), TSmsCoding::Ucs2, {67, 4}},
        {"134 UCS2 fill two", Repeat(u"\u0416", 134), TSmsCoding::Ucs2, {67, 67}},
        {"135 UCS2 need three", Repeat(u"\u0416", 135), TSmsCoding::Ucs2, {67, 67, 1}},
        {"35 emoji fill one", Repeat(Emoji, 35), TSmsCoding::Ucs2, {70}},
        {"emoji at a part boundary moves on", Repeat(u"\u0416", 66) + Emoji + u"xxxx", TSmsCoding::Ucs2,
         {66, 6}},
        {"empty text is one part", u"", TSmsCoding::Default7Bit, {0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TQueuePlan> plan = PlanQueueParts(c.Text);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->Coding, c.Coding);
        std::vector<size_t> units;
        std::u16string joined;
        for (const std::u16string& part : plan->Parts) {
            units.push_back(part.size());
            joined += part;
        }
        EXPECT_EQ(units, c.PartUnits);
        EXPECT_EQ(joined, c.Text);
    }
}

TEST(QueueParts, RefusesMoreThan255Parts)
{
    // The part count has to fit one octet of the concatenation header; a single character more
    // would need part 256.
    EXPECT_TRUE(PlanQueueParts(Repeat(u"a", 153 * 255)));
    EXPECT_FALSE(PlanQueueParts(Repeat(u"a", 153 * 255 + 1)));
    EXPECT_FALSE(PlanQueueParts(Repeat(u"\u0416", 67 * 255 + 1)));
}

TEST(GsmAlphabet, CodesAndReadsBackTheExtensionTable)
{
    const std::u16string text = u"@\u00A3\u0394 [x]\u20AC{|}~^\\\f\u00E0";
    const std::optional<std::vector<uint8_t>> septets = GsmSeptets(text);
    ASSERT_TRUE(septets);
    EXPECT_EQ(septets->front(), 0x00);
    // The bracket is the fifth character, after four of one septet each, so its escape pair sits
    // at 4 and 5.
    EXPECT_EQ((std::vector<uint8_t>(septets->begin() + 4, septets->begin() + 6)), (std::vector<uint8_t>{0x1B, 0x3C}));
    EXPECT_EQ(GsmText(*septets), text);
    EXPECT_FALSE(GsmSeptets(u"\u0416"));
    // Built by length, since a u"\0" literal would convert to an empty string.
    EXPECT_FALSE(GsmSeptets(std::u16string(1, u'\0')));
}

} // namespace
