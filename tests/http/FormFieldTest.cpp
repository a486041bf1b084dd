/*
 * Checks two lenient decoders by tables: one picks a field out of URL-encoded form data, the other
 * decodes Base64. Malformed input gives shortened or literal text, not an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "http/Base64.h"
#include "http/FormField.h"

namespace {

struct TFieldCase {
    const char* Name;
    std::string FormData;
    std::string Field;
    std::string Value;
};

// The name is not anchored, so p1 is found inside xp1=5 first. A raw byte above 127 leaves the
// value undecoded, which is why %41 stays. The NUL row needs an explicit length, because a plain
// literal would end at the NUL.
const TFieldCase FieldCases[] = {
    {"plus and escapes", "p1=%2B7902&p2=Hi+there", "p1", "+7902"},
    {"second field", "p1=%2B7902&p2=Hi+there", "p2", "Hi there"},
    {"utf-8 bytes", "p2=%D0%90", "p2", "\xD0\x90"},
    {"lower case hex", "p2=%d0%90", "p2", "\xD0\x90"},
    {"raw byte above 127", "p2=\xD0\x90%41", "p2", "\xD0\x90%41"},
    {"escape that is not hex", "p2=100%ZZ", "p2", "100%ZZ"},
    {"empty value", "p2=", "p2", ""},
    {"missing field", "p1=1", "p2", ""},
    {"percent cut at the end", "p2=100%4", "p2", "100"},
    {"lone percent at the end", "p2=ab%", "p2", "ab"},
    {"only a lone percent", "p2=%", "p2", "%"},
    {"ends at the ampersand", "a=1&b=2", "a", "1"},
    {"name inside another name", "xp1=5&p1=6", "p1", "5"},
    {"case counts in names", "P1=5", "p1", ""},
    {"escaped NUL", "p=a%00b", "p", std::string("a\0b", 3)},
    {"control byte copied", "p=a\tb", "p", "a\tb"},
};

} // namespace

TEST(FormField, DecodesUrlEncodedValues)
{
    for (const TFieldCase& row : FieldCases)
        EXPECT_EQ(DecodeFormField(row.FormData, row.Field), row.Value) << row.Name;
}

TEST(Base64, DecodesWholeGroups)
{
    // An unfinished last group is dropped whole, but a bad character keeps the bytes completed
    // before it: YW carries 12 bits, so "YW!jZGVm" still gives one byte, "a".
    const std::pair<const char*, std::string> cases[] = {
        {"YWJj", "abc"},         {"YWI=", "ab"},         {"YQ==", "a"},     {"YW", ""},
        {"", ""},                {"YWJjZA", "abc"},      {"YWRtaW46cW9t", "admin:qom"},
        {"Y===", ""},            {"YW!jZGVm", "a"},      {"+/+/", "\xFB\xFF\xBF"},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(DecodeBase64(text), bytes) << '"' << text << '"';
}
