// Hex text as an AT phone lists a stored unit, through the hex decoding, the deliver parser and
// the concatenation element of its header: a message or a refusal, never a crash or a read
// past the data; a refusal names hex text exactly when the text is not hex.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "sms/Concatenation.h"
#include "sms/SmsPdu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view hex(reinterpret_cast<const char*>(Data), Size);
    const TResult<TSmsMessage, TDecodeError> read = DecodeHexPdu(hex);
    const bool isHex = static_cast<bool>(HexToOctets(hex));
    if (read) {
        const TSmsMessage& message = read.Value();
        Require(message.Text.size() <= 255, "a text no longer than a unit can carry");
        Require(isHex, "a message only from valid hex");
        if (const std::optional<TConcatenation> part = ConcatenationOf(message))
            Require(part->Sequence >= 1 && part->Sequence <= part->Count, "a part within its message");
    } else {
        Require((read.Error().Field == TPduField::HexText) == !isHex, "a hex refusal exactly for text that is not hex");
        Require(read.Error().Field == TPduField::HexText || read.Error().Fault == TDecodeFault::TooShort,
                "a unit refused only for a field cut short");
    }
    return 0;
}
