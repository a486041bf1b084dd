/*
 * Compares MakeAuthAnswer with known answers for three pairs of identity and challenge, then shows
 * that identity octets from index 15 on do not change the answer. Both tests get their identity
 * block from IdentityOf.
 */
#include <gtest/gtest.h>

#include <string>

#include "phone/nokia/NokiaAuth.h"

namespace {

// Digits go in as character codes, so '4' is stored as 0x34. A shorter text leaves zeros behind
// it, and a longer one is cut at the block's size.
std::array<uint8_t, NokiaWire::IdentitySize> IdentityOf(const std::string& Imei)
{
    std::array<uint8_t, NokiaWire::IdentitySize> identity{};
    for (size_t i = 0; i < Imei.size() && i < identity.size(); ++i)
        identity[i] = static_cast<uint8_t>(Imei[i]);
    return identity;
}

} // namespace

TEST(NokiaAuth, KnownAnswers)
{
    struct Case {
        const char* name;
        const char* imei;
        std::array<uint8_t, 4> challenge;
        TAuthAnswer answer;
    } cases[] = {
        {"xor branch", "490154203237518", {0x12, 0x34, 0x56, 0x79},
         {0x77, 0x40, 0x66, 0x31, 0x21, 0x0F, 0x69, 0x5D, 0x75, 0x37, 0x60, 0x61, 0x47, 0x61, 0x57, 0x2C}},
        {"zero challenge", "490154203237518", {0, 0, 0, 0},
         {0x77, 0x75, 0x77, 0x75, 0x33, 0x3B, 0x3F, 0x75, 0x75, 0x37, 0x15, 0x14, 0, 0, 0, 0}},
        {"or branch", "350123451234560", {0xA5, 0x01, 0xFF, 0x3C},
         {0x05, 0x68, 0x7D, 0x09, 0x21, 0x05, 0x25, 0xFF, 0x61, 0x92, 0x7D, 0x0B, 0xC8, 0x2C, 0x92, 0x7D}},
    };
    for (const Case& c : cases) {
        const auto identity = IdentityOf(c.imei);
        EXPECT_EQ(MakeAuthAnswer(identity, c.challenge), c.answer) << c.name;
    }
}

TEST(NokiaAuth, OctetsAfterTheImeiDoNotMatter)
{
    auto identity = IdentityOf("490154203237518");
    const std::array<uint8_t, 4> challenge = {1, 2, 3, 4};
    const TAuthAnswer before = MakeAuthAnswer(identity, challenge);
    // The 15 digits fill indexes 0 to 14; the octets after them change from zero to 0xA5.
    for (size_t i = 15; i < identity.size(); ++i)
        identity[i] = 0xA5;
    EXPECT_EQ(MakeAuthAnswer(identity, challenge), before);
}
