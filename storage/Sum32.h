#pragma once
#include <cstdint>
#include <string_view>

// The table file's checksum. It is built on the CRC-32 table of the reflected polynomial
// 0xEDB88320, but indexes that table's 1024-byte little-endian image by byte offset instead
// of by entry: W(i) is the word at bytes i..i+3, so W(1) = 0x96000000 where T[1] = 0x77073096.
// Stored files depend on this; the standard CRC-32 is not the same sum.
//   Sum32("") = 0x00000000, Sum32("abc") = 0x932BC606, Sum32("123456789") = 0x1B948A57,
//   Sum32("SnppPort") = 0xCAF17AB5 (the standard CRC-32 of "abc" is 0x352441C2).
uint32_t Sum32(std::string_view Bytes);

// Running form for data that arrives in pieces: start at Sum32Start, feed every piece,
// finish with Sum32Finish. Sum32(a + b) == Sum32Finish(Sum32Feed(Sum32Feed(Sum32Start, a), b)).
constexpr uint32_t Sum32Start = 0xFFFFFFFFu;
uint32_t Sum32Feed(uint32_t State, std::string_view Bytes);
constexpr uint32_t Sum32Finish(uint32_t State) { return State ^ 0xFFFFFFFFu; }
