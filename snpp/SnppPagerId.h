#pragma once
#include <string_view>

// Whether a pager ID can be a destination number: 1 to 19 characters, an optional "+" and
// decimal digits only, with a value above 0 that fits a signed 64-bit integer.
// "+12345" and "00012" pass; "0", "-5", "12a", "0x1F", "$1F", " 123", "12345 " and
// "9223372036854775808" do not.
bool IsValidPagerId(std::string_view PagerId);
