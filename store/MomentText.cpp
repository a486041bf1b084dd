/*
 * Writes moments as UTC text with milliseconds and reads such text back to milliseconds since the
 * epoch. Parsing checks the length and separators first, then the digit fields and their ranges,
 * then the calendar date, and gives nullopt at the first failure.
 */
#include "store/MomentText.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/Clock.h"

namespace {

// The digits of Text at [From, From + Count) as a number.
std::optional<int> Digits(std::string_view Text, size_t From, size_t Count)
{
    if (From + Count > Text.size())
        return std::nullopt;
    int value = 0;
    const char* first = Text.data() + From;
    const auto [end, error] = std::from_chars(first, first + Count, value);
    // from_chars accepts a minus sign and stops quietly at the first non-digit, so "-5" and "5:"
    // must both be refused here.
    if (error != std::errc() || end != first + Count || *first == '-' || *first == '+')
        return std::nullopt;
    return value;
}

} // namespace

std::string MomentText(int64_t EpochMs)
{
    const TLocalTime t = ToUtcTime(EpochMs);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.Year, t.Month, t.Day, t.Hour, t.Minute,
                  t.Second, t.Millisecond);
    return text;
}

std::optional<int64_t> ParseMoment(std::string_view Text)
{
    // "YYYY-MM-DDTHH:MM:SS" is 19 characters.
    constexpr std::string_view Marks = "--T::";
    constexpr size_t MarkAt[] = {4, 7, 10, 13, 16};
    // At least 19 characters and the "Z": this keeps the indexing below in bounds and the
    // fraction's length from wrapping below zero.
    if (Text.size() < 20 || Text.back() != 'Z')
        return std::nullopt;
    for (size_t i = 0; i < Marks.size(); ++i)
        if (Text[MarkAt[i]] != Marks[i] && !(Marks[i] == 'T' && Text[MarkAt[i]] == 't'))
            return std::nullopt;
    const auto year = Digits(Text, 0, 4), month = Digits(Text, 5, 2), day = Digits(Text, 8, 2);
    const auto hour = Digits(Text, 11, 2), minute = Digits(Text, 14, 2), second = Digits(Text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int millis = 0;
    const size_t fraction = Text.size() - 1 - 19; // characters between the seconds and the "Z"
    if (fraction > 0) {
        const auto digits = fraction >= 2 && fraction <= 4 && Text[19] == '.' ? Digits(Text, 20, fraction - 1) : std::nullopt;
        if (!digits)
            return std::nullopt;
        // The fraction's length counts its dot: ".5" has length 2 and gives 5 * 100 = 500, ".25"
        // has length 3 and gives 250.
        millis = *digits * (fraction == 2 ? 100 : fraction == 3 ? 10 : 1);
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // Refuses days the month lacks, such as 30 February.
    if (!date.ok())
        return std::nullopt;
    const int64_t days = sys_days(date).time_since_epoch().count();
    // The 64-bit day count comes first, so the products are 64-bit too. 1970-01-02T00:00:01.5Z
    // gives 1 day = 1440 minutes = 86,400,000, plus 1000 and 500: 86,401,500.
    return ((days * 24 + *hour) * 60 + *minute) * 60'000 + *second * 1000 + millis;
}
