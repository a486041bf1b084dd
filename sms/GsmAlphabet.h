#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The GSM 03.38 default alphabet and its extension table, in Unicode.

inline constexpr uint8_t GsmEscape = 0x1B; // a code of the extension table follows

// Septets a UTF-16 unit takes: 1 in the default alphabet, 2 in the extension table, 0 when
// the alphabet lacks it.
int GsmSeptetsOf(char16_t Unit);

// The codes of Text, an extension character as the escape and its code; nullopt when a unit
// is not in the alphabet.
std::optional<std::vector<uint8_t>> GsmSeptets(std::u16string_view Text);

// Text of default-alphabet codes, escapes read through the extension table (an unknown
// extension code reads as its default-alphabet character).
std::u16string GsmText(const std::vector<uint8_t>& Septets);
