#pragma once
#include <cstdint>
#include <optional>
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
    std::optional<std::vector<uint8_t>> octets = HexToOctets(hex);
    if (!octets)
        throw std::invalid_argument("bad hex in test: " + hex);
    return *octets;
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
