/*
 * Turns random bytes into a token's text and a token into the hex digest kept for it; neither
 * function holds state.
 */
#include "auth/ApiToken.h"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/sha.h>

std::string ApiTokenText(const std::array<uint8_t, ApiTokenBytes>& Random)
{
    // 32 bytes give 44 characters of standard Base64, the last one "=".
    std::array<unsigned char, 4 * ((ApiTokenBytes + 2) / 3) + 1> encoded{};
    // The encoder ends its 44 characters with a NUL, hence the 45-byte buffer; the returned length
    // leaves the NUL out.
    const int length = EVP_EncodeBlock(encoded.data(), Random.data(), static_cast<int>(Random.size()));
    std::string text(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length));
    text.erase(std::remove(text.begin(), text.end(), '='), text.end());
    std::replace(text.begin(), text.end(), '+', '-');
    std::replace(text.begin(), text.end(), '/', '_');
    return std::string(ApiTokenPrefix) + text;
}

std::string ApiTokenHash(std::string_view Token)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(Token.data()), Token.size(), digest.data());
    constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : digest) {
        // High half first, so byte 0x0A gives "0a" and the text always has 64 digits.
        text += Hex[byte >> 4];
        text += Hex[byte & 0x0F];
    }
    return text;
}
