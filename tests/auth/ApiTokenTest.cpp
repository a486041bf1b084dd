/*
 * Pins the text form of an API token and the hash computed from such a text, using fixed inputs.
 */
#include <gtest/gtest.h>

#include "auth/ApiToken.h"

TEST(ApiToken, IsThePrefixAndUrlSafeBase64OfItsBytes)
{
    std::array<uint8_t, ApiTokenBytes> bytes{};
    bytes.fill(0xFB); // 0xFB 0xFB 0xFB is "+/v7" in standard Base64
    const std::string token = ApiTokenText(bytes);
    // Five prefix characters plus 43 of Base64 make 48; 43 without "=" padding is what 32 bytes
    // give.
    EXPECT_EQ(token.size(), 48u);
    EXPECT_EQ(token.substr(0, 9), "qarn_-_v7");
    EXPECT_EQ(token.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_", 5),
              std::string::npos);
}

TEST(ApiToken, HashIsTheSha256InHex)
{
    EXPECT_EQ(ApiTokenHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ApiTokenHash("").size(), 64u);
}
