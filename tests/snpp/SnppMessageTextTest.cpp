// Which paging messages are read as UTF-8 and which as the 8-bit code page.
#include <gtest/gtest.h>

#include <string>

#include "snpp/SnppMessageText.h"

TEST(SnppMessageText, UsesUtf8OnlyForWellFormedMultiByteText)
{
    // Plain ASCII expects false because the check asks for at least one multi-byte sequence; the
    // text is the same either way.
    struct TRow {
        const char* Name;
        // One bad byte decides for the whole message: D0 9F alone would be a Cyrillic letter in
        // UTF-8, but with FF after it all three bytes are read as 1251 and give three characters.
        // C0 AF is refused because it spells "/" (0x2F) in two bytes where one is enough.
        std::string Bytes;
        bool Utf8;
        std::u16string Text;
    } rows[] = {
        {"plain ASCII", "Hello, world", false, u"Hello, world"},
        {"Cyrillic in 1251", "\xCF\xF0\xE8\xE2\xE5\xF2", false, u"Привет"},
        {"Cyrillic in UTF-8", "Привет", true, u"Привет"},
        {"emoji: a surrogate pair", "ok \xF0\x9F\x98\x80", true, u"ok \xD83D\xDE00"},
        {"mixed ASCII, Cyrillic, euro sign and emoji", "Hi Привет \xE2\x82\xAC\xF0\x9F\x8E\x89", true,
         u"Hi Привет \u20AC\xD83C\xDF89"},
        {"UTF-8 with a stray 0xFF: all 1251", "\xD0\x9F\xFF", false, u"Рџя"},
        {"cut-off sequence at the end", "\xD0\x9F\xD0", false, u"РџР"},
        {"overlong slash", "\xC0\xAF", false, u"АЇ"},
        {"encoded surrogate", "\xED\xA0\x80", false, u"н\u00A0Ђ"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, u"фђЂЂ"},
        {"lone continuation byte", "a\x80", false, u"aЂ"},
        {"empty", "", false, u""},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ(IsMultiByteUtf8(row.Bytes), row.Utf8) << row.Name;
        EXPECT_EQ(SnppMessageText(row.Bytes), row.Text) << row.Name;
    }
}
