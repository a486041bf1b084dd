#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"

// The texts of the typed views of a field value.

// "444", "-5". Reading accepts an optional sign and decimal digits within 32 bits; anything
// else ("", "abc", " 1", "2147483648") reads as 0.
std::string IntegerToText(int32_t Value);
int32_t IntegerFromText(std::string_view Text);

// "T" / "F". Reading gives true for a text that begins with "T" or "t".
std::string BooleanToText(bool Value);
bool BooleanFromText(std::string_view Text);

// "dd.mm.yyyy hh:nn:ss" on a 24-hour clock: "05.03.2024 17:04:09". A text of another shape
// or an impossible date reads as the zero date-time (every member 0).
std::string DateTimeToText(const TLocalTime& Value);
TLocalTime DateTimeFromText(std::string_view Text);
