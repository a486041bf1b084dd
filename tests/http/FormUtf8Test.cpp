// DecodeFormUtf8: the lenient UTF-8 reader of posted forms.
#include <gtest/gtest.h>

#include "http/FormUtf8.h"

namespace {

struct TUtf8Case {
    const char* Name;
    std::string Bytes;
    std::u16string Wide;
};

// Values are built from the payload bits without a range check: C0 AF gives 0x2F, the slash, and
// F0 9F 98 80 gives 0x1F600, of which the low 16 bits, 0xF600, remain. The literal with "a" is
// split because "a" is a hex digit and would otherwise join the escape before it.
const TUtf8Case Utf8Cases[] = {
    {"ascii", "Hi 1", u"Hi 1"},
    {"cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", u"\u041F\u0440\u0438\u0432\u0435\u0442"},
    {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
    {"overlong two-byte slash taken", "\xC0\xAF", u"/"},
    {"overlong three-byte A taken", "\xE0\x81\x81", u"A"},
    {"four bytes cut to 16 bits", "\xF0\x9F\x98\x80", u"\xF600"},
    {"new lead drops the unfinished one", "\xE2\x82\xD0\x9F", u"\u041F"},
    {"ascii inside a sequence, which goes on", "\xD0" "a" "\x9F", u"a\u041F"},
    {"stray continuation gives nothing", "\x80" "b" "\xBF", u"b"},
    {"unfinished at the end gives nothing", "c\xE2\x82", u"c"},
    {"six further ones", "\xFE\x80\x80\x80\x80\x80\x81", u"\x0001"},
    {"surrogate value kept as is", "\xED\xA0\x80", u"\xD800"},
    {"empty", "", u""},
};

TEST(DecodeFormUtf8, DecodesEverySequenceLeniently)
{
    // The row name is printed on failure, since the strings themselves may hold unprintable or
    // invalid text.
    for (const TUtf8Case& c : Utf8Cases)
        EXPECT_EQ(DecodeFormUtf8(c.Bytes), c.Wide) << c.Name;
}

} // namespace
