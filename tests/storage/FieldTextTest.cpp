/*
 * Checks the conversions between field texts and integers, booleans and local times. Reading
 * raises no error on the texts tried here: an unreadable one becomes 0, false or an all-zero time,
 * so callers cannot tell a bad "0" from a real one.
 */
#include <gtest/gtest.h>

#include "storage/FieldText.h"

// The whole text must be one number within 32 bits, with at most one sign and no blanks.
// 2147483648 is one above the largest value and gives 0 rather than a wrapped or clipped number.
TEST(FieldText, Integers)
{
    struct TCase {
        const char* Text;
        int32_t Value;
    };
    const TCase cases[] = {
        {"444", 444},          {"-5", -5},      {"+7", 7},           {"0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"2147483648", 0},     {"abc", 0},      {"", 0},             {"12a", 0},
        {" 1", 0},             {"1 ", 0},       {"+-1", 0},          {"-", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IntegerFromText(c.Text), c.Value) << '"' << c.Text << '"';
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
    // only apply to it afterwards.
    EXPECT_EQ(IntegerToText(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntegerToText(444), "444");
}

// Texts starting with T or t read as true and the others as false, so a leading blank is enough to
// turn "T" into false. Writing gives only "T" or "F".
TEST(FieldText, Booleans)
{
    struct TCase {
        const char* Text;
        bool Value;
    };
    const TCase cases[] = {{"T", true}, {"t", true}, {"True", true}, {"F", false}, {"x", false}, {"", false}, {" T", false}};
    for (const TCase& c : cases)
        EXPECT_EQ(BooleanFromText(c.Text), c.Value) << '"' << c.Text << '"';
    EXPECT_EQ(BooleanToText(true), "T");
    EXPECT_EQ(BooleanToText(false), "F");
}

// The form is day.month.year with two-digit parts, 19 characters in all; "5.3.2024" and a trailing
// blank both break it. Days are checked against the calendar, so 29 February is read in 2024 but
// not in 2023.
TEST(FieldText, DateTimes)
{
    const TLocalTime moment{2024, 3, 5, 17, 4, 9, 0};
    EXPECT_EQ(DateTimeToText(moment), "05.03.2024 17:04:09");
    const TLocalTime back = DateTimeFromText("05.03.2024 17:04:09");
    EXPECT_EQ(DateTimeToText(back), "05.03.2024 17:04:09");
    EXPECT_EQ(DateTimeToText(DateTimeFromText("29.02.2024 00:00:00")), "29.02.2024 00:00:00") << "leap day";

    const char* const unreadable[] = {"", "29.02.2023 00:00:00", "31.04.2024 10:00:00", "05.13.2024 10:00:00",
                                      "05.03.2024 24:00:00", "05.03.2024 10:60:00", "5.3.2024 10:00:00",
                                      "05/03/2024 10:00:00", "05.03.2024 10:00:0x", "05.03.2024 10:00:00 "};
    for (const char* text : unreadable) {
        // Month 0 and day 0 exist in no calendar, so this result cannot be mistaken for a real
        // date.
        const TLocalTime zero = DateTimeFromText(text);
        EXPECT_TRUE(zero.Year == 0 && zero.Month == 0 && zero.Day == 0 && zero.Hour == 0) << '"' << text << '"';
    }
}
