/*
 * Builds a 256-word lookup table at compile time and runs a byte-at-a-time, right-shifting
 * checksum loop over it.
 */
#include "storage/Sum32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> CrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

// W(i): the little-endian word at byte offset i of the CRC table's little-endian image.
constexpr std::array<uint32_t, 256> OffsetWords()
{
    constexpr std::array<uint32_t, 256> table = CrcTable();
    std::array<uint8_t, 1024 + 3> image{};
    for (size_t i = 0; i < 256; ++i)
        for (size_t b = 0; b < 4; ++b)
            image[i * 4 + b] = static_cast<uint8_t>(table[i] >> (8 * b));
    std::array<uint32_t, 256> words{};
    // Neighbouring words overlap by three bytes. W(1) takes image bytes 1 to 4, which are 00 00 00
    // and then 0x96, the low byte of table[1], giving 0x96000000. The cast keeps the top byte's
    // shift unsigned, because a byte of 0x80 or more would reach the sign bit of an int.
    for (size_t i = 0; i < 256; ++i)
        words[i] = image[i] | image[i + 1] << 8 | image[i + 2] << 16 | static_cast<uint32_t>(image[i + 3]) << 24;
    return words;
}

constexpr std::array<uint32_t, 256> Words = OffsetWords();
static_assert(Words[0] == 0 && Words[1] == 0x96000000u);

} // namespace

uint32_t Sum32Feed(uint32_t State, std::string_view Bytes)
{
    uint32_t c = State;
    for (const char ch : Bytes)
        c = (c >> 8) ^ Words[(c ^ static_cast<uint8_t>(ch)) & 0xFF];
    return c;
}

uint32_t Sum32(std::string_view Bytes) { return Sum32Finish(Sum32Feed(Sum32Start, Bytes)); }
