#pragma once
#include <cstdint>
#include <string>

// Appends the Count lowest hexadecimal digits of Value, upper case, most significant first:
// (0x1A, 2) -> "1A", (4660, 8) -> "00001234", (0xC01A07, 2) -> "07".
void AppendHex(std::string& Out, uint32_t Value, int Count);
