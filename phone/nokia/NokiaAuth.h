#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "phone/nokia/NokiaWire.h"

using TAuthAnswer = std::array<uint8_t, NokiaWire::AuthAnswerSize>;

// The accessory authentication answer the phone expects to its identity message: 16 octets
// from the identity octets (the first 15 of them the IMEI in ASCII digits) and the 4
// challenge octets. IMEI "490154203237518" with challenge 12 34 56 79 gives
// 77 40 66 31 21 0F 69 5D 75 37 60 61 47 61 57 2C.
TAuthAnswer MakeAuthAnswer(std::span<const uint8_t, NokiaWire::IdentitySize> Identity,
                           std::span<const uint8_t, NokiaWire::ChallengeSize> Challenge);
