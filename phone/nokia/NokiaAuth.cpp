/*
 * Computes the 16-octet answer to a phone's challenge from the identity and the challenge. The
 * octets are laid out in one working array, mixed in place, folded into one check octet, and then
 * combined with it.
 */
#include "phone/nokia/NokiaAuth.h"

TAuthAnswer MakeAuthAnswer(std::span<const uint8_t, NokiaWire::IdentitySize> Identity,
                           std::span<const uint8_t, NokiaWire::ChallengeSize> Challenge)
{
    // Working octets: IMEI characters 6..13, then 2..5, then the challenge.
    std::array<uint8_t, 16> w{};
    for (int i = 0; i < 8; ++i)
        w[i] = Identity[6 + i];
    for (int i = 0; i < 4; ++i) {
        w[8 + i] = Identity[2 + i];
        w[12 + i] = Challenge[i];
    }
    // Doubling by the parity of the next octet, tested before that octet changes.
    for (int i = 0; i < 12; ++i)
        if (w[i + 1] & 1)
            w[i] = static_cast<uint8_t>(w[i] * 2);
    // Modes 1 and 2 mix by XOR, 0 and 3 by OR. k is at most 7, so the highest octet changed is 10
    // and the challenge in 12..15 stays intact.
    const int mode = w[15] & 3;
    if (mode == 1 || mode == 2) {
        const int k = w[13] & 7;
        for (int n = 0; n < 4; ++n)
            w[k + n] ^= w[12 + n];
    } else {
        const int k = w[14] & 7;
        for (int n = 0; n < 4; ++n)
            w[k + n] |= w[12 + n];
    }
    uint8_t c = 0;
    for (uint8_t octet : w)
        c ^= octet;

    TAuthAnswer answer{};
    for (int i = 0; i < 16; ++i) {
        uint8_t r = 0;
        switch (w[15 - i] & 6) {
        case 0:
            r = w[i] | c;
            break;
        case 2:
        case 4:
            r = w[i] ^ c;
            break;
        case 6:
            r = w[i] & c;
            break;
        }
        if (r == c)
            r = 0x2C;
        // Tested last so that zero wins: with w[i] 0 and selector 0, r is c, becomes 0x2C, and
        // ends as 0.
        if (w[i] == 0)
            r = 0;
        answer[i] = r;
    }
    return answer;
}
