/*
 * Feeds a scanner one byte at a time until it finds the terminator, reaches its limit or runs out
 * of input. Each row checks the last step, the number of bytes taken and the collected text, which
 * includes the terminator.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/LineScanner.h"

TEST(LineScanner, FindsTheTerminatorUpToTheLimit)
{
    // At the limit a completed terminator wins: 3998 + 2 bytes end as Found at 4000, but after
    // 3999 letters the 4000th byte is only the CR, which gives Overflow.
    struct TRow {
        const char* Name;
        std::string Input;
        size_t Max;
        TLineScanner::TStep Last;
        size_t Consumed; // bytes added when the scan stopped
    } rows[] = {
        {"3998 bytes and CR LF fill exactly 4000", std::string(3998, 'a') + "\r\n", 4000,
         TLineScanner::TStep::Found, 4000},
        {"the 4000th byte without CR LF", std::string(3999, 'a') + "\r\n", 4000, TLineScanner::TStep::Overflow,
         4000},
        {"CR LF alone", "\r\n", 4000, TLineScanner::TStep::Found, 2},
        {"a lone LF is text", "a\nb\r\n", 4000, TLineScanner::TStep::Found, 5},
        {"CR CR LF", "\r\r\n", 4000, TLineScanner::TStep::Found, 3},
        {"stops at the first terminator", "x\r\ny\r\n", 4000, TLineScanner::TStep::Found, 3},
        {"limit of one", "ab", 1, TLineScanner::TStep::Overflow, 1},
        {"unfinished", "abc\r", 4000, TLineScanner::TStep::More, 4},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TLineScanner scan("\r\n", row.Max);
        TLineScanner::TStep step = TLineScanner::TStep::More;
        size_t consumed = 0;
        // The byte that stops the scan is counted too, so "x\r\ny\r\n" stops at 3 and leaves the
        // second line untouched.
        while (consumed < row.Input.size() && step == TLineScanner::TStep::More)
            step = scan.Add(row.Input[consumed++]);
        EXPECT_STREQ(LineScannerStepName(step), LineScannerStepName(row.Last));
        EXPECT_EQ(consumed, row.Consumed);
        EXPECT_EQ(scan.Text(), row.Input.substr(0, consumed));
    }
}
