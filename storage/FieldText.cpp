/*
 * Turns integers, booleans and date-times into the text a field holds, and back. Each type is
 * written in one form, while reading never reports an error: a text that cannot be taken becomes
 * 0, false or the zero date-time. A caller therefore cannot tell a bad text from a stored zero.
 */
#include "storage/FieldText.h"

#include <charconv>
#include <cstdio>

std::string IntegerToText(int32_t Value) { return std::to_string(Value); }

int32_t IntegerFromText(std::string_view Text)
{
    // std::from_chars takes a minus sign but no plus, so the plus is cut off here. The test after
    // it keeps "+-5" from reading as -5.
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-')
            return 0;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    // An end short of the text's end means trailing characters, so "12a" gives 0 and not 12.
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size())
        return 0;
    return value;
}

std::string BooleanToText(bool Value) { return Value ? "T" : "F"; }

bool BooleanFromText(std::string_view Text) { return !Text.empty() && (Text.front() == 'T' || Text.front() == 't'); }

std::string DateTimeToText(const TLocalTime& Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", Value.Day, Value.Month, Value.Year, Value.Hour,
                  Value.Minute, Value.Second);
    return text;
}

namespace {

// Reads Count digits at Text[At]; -1 when one is not a digit.
int Digits(std::string_view Text, size_t At, size_t Count)
{
    int value = 0;
    for (size_t i = At; i < At + Count; ++i) {
        if (Text[i] < '0' || Text[i] > '9')
            return -1;
        value = value * 10 + (Text[i] - '0');
    }
    return value;
}

int DaysInMonth(int Year, int Month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return Month == 2 && leap ? 29 : days[Month - 1];
}

} // namespace

TLocalTime DateTimeFromText(std::string_view Text)
{
    // 0123456789012345678
    // dd.mm.yyyy hh:nn:ss
    if (Text.size() != 19 || Text[2] != '.' || Text[5] != '.' || Text[10] != ' ' || Text[13] != ':' || Text[16] != ':')
        return {};
    TLocalTime t;
    // The length test above makes the fixed offsets below valid.
    t.Day = Digits(Text, 0, 2);
    t.Month = Digits(Text, 3, 2);
    t.Year = Digits(Text, 6, 4);
    t.Hour = Digits(Text, 11, 2);
    t.Minute = Digits(Text, 14, 2);
    t.Second = Digits(Text, 17, 2);
    // A -1 from Digits fails these ranges. The month is tested before DaysInMonth runs, because
    // that indexes its table with Month - 1.
    const bool valid = t.Year >= 1 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Hour >= 0 && t.Hour < 24 &&
                       t.Minute >= 0 && t.Minute < 60 && t.Second >= 0 && t.Second < 60 &&
                       t.Day <= DaysInMonth(t.Year, t.Month);
    return valid ? t : TLocalTime{};
}
