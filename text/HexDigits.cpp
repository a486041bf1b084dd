/*
 * Appends by shifting: a Count of 2 uses shifts 4 and 0.
 */
#include "text/HexDigits.h"

void AppendHex(std::string& Out, uint32_t Value, int Count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int shift = 4 * (Count - 1); shift >= 0; shift -= 4)
        Out += Digits[(Value >> shift) & 0xF];
}
