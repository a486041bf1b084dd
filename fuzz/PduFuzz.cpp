// Hex text as an AT phone lists a stored unit, through the hex decoding and the deliver parser:
// a message or a refusal, never a crash or a read past the data.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gsm/SmsPdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view hex(reinterpret_cast<const char*>(Data), Size);
    TGSM_SMSMessage message;
    message.Text = u"untouched";
    if (DecodeHexPdu(hex, message)) {
        assert(message.Text.size() <= 255);
        assert(HexToOctets(hex).has_value());
    } else {
        assert(message.Text == u"untouched");
    }
    return 0;
}
