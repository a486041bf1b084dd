/*
 * Checks the conversions between code page 1251, UTF-16 and UTF-8 in both directions, with fixed
 * pairs and with input that has no valid result.
 */
#include <gtest/gtest.h>

#include "text/Cp1251.h"

TEST(Cp1251, EveryByteSurvivesARoundTripThroughWide)
{
    // All 256 values include 0x98, which the code page leaves unassigned; it too must come back
    // unchanged.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(WideToCp1251(Cp1251ToWide(all)), all);
}

TEST(Cp1251, KnownCharacters)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"ascii", "Az09", u"Az09"},
        {"cyrillic capital A and small ya", "\xC0\xFF", u"\u0410\u044F"},
        {"yo and small yo", "\xA8\xB8", u"\u0401\u0451"},
        {"numero sign", "\xB9", u"\u2116"},
        {"euro and em dash", "\x88\x97", u"\u20AC\u2014"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1251ToWide(c.bytes), c.wide) << c.name;
        EXPECT_EQ(WideToCp1251(c.wide), c.bytes) << c.name;
    }
}

TEST(Cp1251, UnmappableWideBecomesQuestionMark)
{
    EXPECT_EQ(WideToCp1251(u"a\u00E9\u4E2Db"), "a??b");
}

TEST(Cp1251, Utf8Conversions)
{
    EXPECT_EQ(Cp1251ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2"), "Привет");
    EXPECT_EQ(Utf8ToCp1251("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    // Outside the first 65536 characters: a surrogate pair in UTF-16, four bytes in UTF-8.
    EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(Cp1251, InvalidUtf8DecodesAsReplacement)
{
    struct Case {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"cut sequence at end", "a\xD0", u"a\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    // Bytes that cannot start or continue a sequence are replaced one by one, so C0 AF gives two
    // marks and ED A0 80 three.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToWide(c.in), c.out) << c.name;
}
