#pragma once
#include <string>
#include <string_view>

// The value of the first "Name=" in url-encoded FormData, decoded: "p2=Hi+there%21" gives
// "Hi there!". No character set is assumed. The raw value comes back when it holds a byte
// above 127, a "%" not followed by two hex digits, or decodes to nothing.
std::string DecodeFormField(std::string_view FormData, std::string_view Name);
