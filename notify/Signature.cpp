/*
 * Computes an HMAC-SHA256 over a webhook body with OpenSSL and writes it as prefixed hex text.
 */
#include "notify/Signature.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "notify/WebhookWire.h"

std::string WebhookSignature(std::string_view Secret, std::string_view Body)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), Secret.data(), static_cast<int>(Secret.size()),
         reinterpret_cast<const unsigned char*>(Body.data()), Body.size(), mac, &length);
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text = WebhookWire::SignaturePrefix;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 gives "a7", and the 32 bytes of the MAC give 64 digits.
        text += Digits[mac[i] >> 4];
        text += Digits[mac[i] & 0x0F];
    }
    return text;
}
