#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// API tokens: "qarn_" and 32 random bytes in URL-safe Base64 without padding (48 characters
// in all). The settings file keeps only a token's SHA-256, as 64 lower-case hex digits.

inline constexpr size_t ApiTokenBytes = 32;
inline constexpr std::string_view ApiTokenPrefix = "qarn_";

// The token text of Random.
std::string ApiTokenText(const std::array<uint8_t, ApiTokenBytes>& Random);

// SHA-256 of Token, hex; compare hashes with ConstantTimeEquals (auth/Password.h).
std::string ApiTokenHash(std::string_view Token);
