/*
 * Checks that a signature is "sha256=" followed by the lower-case hex HMAC-SHA256 of the second
 * argument, keyed with the first.
 */
#include <gtest/gtest.h>

#include "notify/Signature.h"

namespace {

// HMAC-SHA256 test cases 1, 2 and 6 of RFC 4231.
TEST(WebhookSignature, MatchesTheKnownVectors)
{
    EXPECT_EQ(WebhookSignature(std::string(20, '\x0b'), "Hi There"),
              "sha256=b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(WebhookSignature("Jefe", "what do ya want for nothing?"),
              "sha256=5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A key of 131 bytes exceeds SHA-256's 64-byte block, so HMAC hashes it before use.
    EXPECT_EQ(WebhookSignature(std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
              "sha256=60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

} // namespace
