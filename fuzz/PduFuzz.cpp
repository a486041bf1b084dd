// Hex text as an AT phone lists a stored unit, through the hex decoding, the deliver parser and
// the concatenation element of its header: a message or a refusal, never a crash or a read
// past the data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "sms/Concatenation.h"
#include "sms/SmsPdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view hex(reinterpret_cast<const char*>(Data), Size);
    TSmsMessage message;
    message.Text = u"untouched";
    if (DecodeHexPdu(hex, message)) {
        Require(message.Text.size() <= 255, "a text no longer than a unit can carry");
        Require(HexToOctets(hex).has_value(), "a message only from valid hex");
        if (const std::optional<TConcatenation> part = ConcatenationOf(message))
            Require(part->Sequence >= 1 && part->Sequence <= part->Count, "a part within its message");
    } else {
        Require(message.Text == u"untouched", "a refused unit leaves the record alone");
    }
    return 0;
}
