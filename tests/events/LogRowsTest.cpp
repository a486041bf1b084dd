// Reading back the rows LogRow writes.
#include <gtest/gtest.h>

#include <string>

#include "events/LogFormat.h"
#include "events/LogRows.h"

TEST(LogRows, ReadsBackWhatLogRowWrote)
{
    const TLocalTime noon{2026, 12, 5, 12, 3, 4, 56};
    const std::string first = LogRow(clRed, "a <b> & \xCF", noon);
    const std::string second = LogRow(clNavy, "second", noon);
    // 60 characters end inside the date cell, after "05.12.", like a row caught halfway through
    // writing; it must be dropped.
    const std::string cut = LogRow(clBlack, "being written", noon).substr(0, 60);
    // Opens like a real row but lacks the font cells. The parser has to pass over it and still
    // find the row that follows.
    const std::string foreign = "<tr bgcolor=\"#efe4cf\"><td>not ours</td></tr>\r\n";
    const std::string file = LogHeader() + first + foreign + second + std::string(LogFooter) + cut;

    const std::vector<TLogRow> rows = ParseLogRows(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Color, "FF0000");
    EXPECT_EQ(rows[0].Date, "05.12.2026");
    EXPECT_EQ(rows[0].Time, "12:03:04:056");
    // The text comes back still escaped, exactly as it stands in the file.
    EXPECT_EQ(rows[0].Text, "a &lt;b&gt; &amp; \xCF");
    EXPECT_EQ(rows[1].Color, "000080");
    EXPECT_EQ(rows[1].Text, "second");
    EXPECT_TRUE(ParseLogRows(LogHeader() + std::string(LogFooter)).empty());
}
