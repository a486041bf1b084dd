#pragma once
#include <string_view>
#include <vector>

#include "sms/SmsMessage.h"

// How a text goes out as SMS parts: 7-bit when every character is ASCII, UCS2 otherwise. A
// text longer than one part is cut into parts of Part7Bit septets or PartUcs2 UTF-16 units
// (room for the concatenation header); a surrogate pair counts as two units and is never cut
// between two parts. 140 septets + the 7 septets of the 6-octet header fit 160; 65 units (130
// octets) + the 6 header octets fit 140.
inline constexpr char16_t FirstUcs2Unit = 128; // a text holding this or above goes as UCS2
inline constexpr size_t Part7Bit = 140;
inline constexpr size_t PartUcs2 = 65;

struct TTextParts {
    TSmsCoding Coding = TSmsCoding::Default7Bit;
    std::vector<std::u16string_view> Parts; // views into the planned text; one when it fits
};

TTextParts PlanTextParts(std::u16string_view Text);
