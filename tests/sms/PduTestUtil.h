#pragma once
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sms/SmsPdu.h"

// "07 91 21" or "079121" as octets; spaces are ignored. Aborts the test on bad hex.
inline std::vector<uint8_t> Octets(std::string_view Spaced)
{
    std::string hex;
    for (char c : Spaced)
        if (c != ' ')
            hex += c;
    TResult<std::vector<uint8_t>, TDecodeError> octets = HexToOctets(hex);
    if (!octets)
        throw std::invalid_argument("bad hex in test: " + hex);
    return std::move(octets).Value();
}

// Octets as spaced upper-case hex, for readable failure messages.
inline std::string Spaced(const std::vector<uint8_t>& Data)
{
    std::string hex = OctetsToHex(Data), out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (i)
            out += ' ';
        out += hex.substr(i, 2);
    }
    return out;
}

// A refusal as the test output shows it: "user-data header, cut short".
inline void PrintTo(const TDecodeError& Error, std::ostream* Out)
{
    *Out << PduFieldName(Error.Field) << ", " << DecodeFaultName(Error.Fault);
}
