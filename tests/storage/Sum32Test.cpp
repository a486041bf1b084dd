/*
 * Pins the checksum of stored records to fixed values and shows that feeding a text in pieces
 * gives the same sum as the whole. Existing files depend on these values, since a record whose sum
 * does not match is ignored.
 */
#include <gtest/gtest.h>

#include <string>

#include "storage/Sum32.h"

TEST(Sum32, CheckValues)
{
    struct TCase {
        const char* Input;
        uint32_t Sum;
    };
    // The standard CRC-32 of "abc" is 352441C2: a plain CRC must fail this table.
    const TCase cases[] = {
        {"", 0x00000000u},
        {"abc", 0x932BC606u},
        {"123456789", 0x1B948A57u},
        {"SnppPort", 0xCAF17AB5u},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Sum32(c.Input), c.Sum) << '"' << c.Input << '"';
}

// The text is 17 bytes long, so there are 18 splits, and the first and last feed an empty piece.
// Bytes above 7F are included because they would go wrong if treated as negative numbers.
TEST(Sum32, RunningFormEqualsWholeAtEverySplit)
{
    const std::string text = "SnppPort\x03" "444\x03 \xC0\xFF\x01";
    for (size_t split = 0; split <= text.size(); ++split) {
        const uint32_t state = Sum32Feed(Sum32Feed(Sum32Start, text.substr(0, split)), text.substr(split));
        EXPECT_EQ(Sum32Finish(state), Sum32(text)) << "split at " << split;
    }
}
