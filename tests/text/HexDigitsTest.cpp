/*
 * Checks AppendHex against a table of values, digit counts and expected text, including
 * truncation, padding and a count of zero.
 */
#include <gtest/gtest.h>

#include "text/HexDigits.h"

TEST(HexDigits, LowestDigitsUpperCaseMostSignificantFirst)
{
    const struct {
        const char* Name;
        uint32_t Value;
        int Count;
        const char* Expected;
    } cases[] = {
        {"an octet", 0x1A, 2, "1A"},
        {"a small octet keeps its leading zero", 0x07, 2, "07"},
        {"only the lowest digits", 0xC01A07, 2, "07"},
        {"a process id padded to eight", 4660, 8, "00001234"},
        {"every bit", 0xFFFFFFFF, 8, "FFFFFFFF"},
        {"no digits", 0xAB, 0, ""},
    };
    for (const auto& c : cases) {
        // The x already in the string must survive, and with a count of 0 nothing may follow it.
        std::string out = "x";
        AppendHex(out, c.Value, c.Count);
        EXPECT_EQ(out, std::string("x") + c.Expected) << c.Name;
    }
}
