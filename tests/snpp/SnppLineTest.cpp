/*
 * Checks the two helpers that take a protocol line apart: one recognises the command word, the
 * other returns the argument. They treat leading blanks differently: recognition skips them, while
 * the argument begins after the first space wherever it stands, so " PAGE 1" yields "PAGE 1".
 */
#include <gtest/gtest.h>

#include <string>

#include "snpp/SnppLine.h"

TEST(SnppLine, RecognisesCommandsByTheirTrimmedStart)
{
    struct TRow {
        const char* Name;
        // The row with control bytes passes its length, 7, because a plain literal would end at
        // the NUL. "\xF0" stands apart from "AGE" since A would be read as another hexadecimal
        // digit.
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
