#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// Authentication answers a frame-protocol phone accepts, recorded from real exchanges: the
// simulator checks the gateway's answer against these rather than computing it with the
// gateway's own function, so a fault in that function cannot agree with itself.
using TKnownAnswer = std::array<uint8_t, 16>;

// The answer for an IMEI and challenge the table holds; none for any other pair.
std::optional<TKnownAnswer> KnownAuthAnswer(std::string_view Imei, const std::array<uint8_t, 4>& Challenge);
