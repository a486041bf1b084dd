#include <gtest/gtest.h>

#include <string>

#include "snpp/SnppLine.h"
#include "net/LineScanner.h"

TEST(SnppLine, RecognisesCommandsByTheirTrimmedStart)
{
    struct TRow {
        const char* Name;
        std::string Line;
        const char* Word;
        bool Expected;
    } rows[] = {
        {"exact", "PAGE 123", "PAGE", true},
        {"lower case", "page 123", "PAGE", true},
        {"longer word", "PAGEANT 123", "PAGE", true},
        {"leading blanks", "  \t SEND", "SEND", true},
        {"control bytes count as blanks", std::string("\0\x01SEND\x1f", 7), "SEND", true},
        {"the word alone", "RESET", "RESET", true},
        {"too short after trimming", "  SEN  ", "SEND", false},
        {"other word", "MESS x", "PAGE", false},
        {"no case folding beyond a to z", "\xF0" "AGE", "PAGE", false},
        {"empty line", "", "QUIT", false},
        {"blanks inside are not skipped", "S END", "SEND", false},
        {"DEACTIVATE is not ACTIVATE", "DEACTIVATE 1", "ACTIVATE", false},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(IsSnppCommand(row.Line, row.Word), row.Expected) << row.Name;
}

TEST(SnppLine, TakesTheArgumentAfterTheFirstSpace)
{
    struct TRow {
        const char* Line;
        const char* Argument;
    } rows[] = {
        {"PAGE 123", "123"}, {"PAGE  123", " 123"},  {"MESS a b ", "a b "}, {"SEND", ""},
        {"SEND ", ""},       {" PAGE 1", "PAGE 1"}, {"DATA\t1", ""},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(SnppArgument(row.Line), row.Argument) << '"' << row.Line << '"';
}

TEST(LineScanner, FindsTheTerminatorUpToTheLimit)
{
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
        while (consumed < row.Input.size() && step == TLineScanner::TStep::More)
            step = scan.Add(row.Input[consumed++]);
        EXPECT_STREQ(LineScannerStepName(step), LineScannerStepName(row.Last));
        EXPECT_EQ(consumed, row.Consumed);
        EXPECT_EQ(scan.Text(), row.Input.substr(0, consumed));
    }
}
