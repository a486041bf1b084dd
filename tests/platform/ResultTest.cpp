#include <gtest/gtest.h>

#include <string>

#include "platform/Result.h"

namespace {

struct TParseError {
    std::string Why;
    bool operator==(const TParseError&) const = default;
};

TResult<int, TParseError> Digit(char C)
{
    if (C < '0' || C > '9')
        return TParseError{std::string("not a digit: ") + C};
    return C - '0';
}

// Two digits, the first failure passed up unchanged by QARN_TRY.
TResult<void, TParseError> BothDigits(char A, char B)
{
    QARN_TRY(Digit(A));
    QARN_TRY(Digit(B));
    return {};
}

} // namespace

TEST(Result, HoldsTheValueOrTheReasonAndPassesTheFirstFailureUp)
{
    const TResult<int, TParseError> seven = Digit('7');
    ASSERT_TRUE(seven);
    EXPECT_EQ(seven.Value(), 7);
    EXPECT_EQ(Digit('x').ValueOr(-1), -1);
    EXPECT_EQ(Digit('x').Error().Why, "not a digit: x");

    EXPECT_TRUE(BothDigits('1', '2'));
    const TResult<void, TParseError> failed = BothDigits('a', 'b');
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.Error().Why, "not a digit: a");
    EXPECT_EQ(BothDigits('1', 'b').Error().Why, "not a digit: b");
}
