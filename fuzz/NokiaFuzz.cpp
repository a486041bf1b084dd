// Arbitrary octets from the phone's line through the frame receiver; every message it
// completes goes to HandleFrame, whose decoders read fixed offsets of messages of any length.
#include <cstddef>
#include <cstdint>

#include "phone/Phone.h"
#include "phone/nokia/NokiaFrame.h"
#include "phone/nokia/NokiaProtocol.h"

namespace {

TNokiaLimits NoWaits()
{
    TNokiaLimits limits;
    limits.StartupPauseMs = 0;
    limits.IdentityPauseMs = 0;
    return limits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    // A phone without a port: the identity answer and acknowledgements go nowhere.
    static TPhone phone(std::nullopt);
    static TNokiaProtocol protocol(phone, NoWaits());
    TNokiaReceiver receiver;
    for (size_t i = 0; i < Size; ++i) {
        if (receiver.Feed(Data[i]) != TFrameStep::Accepted || !receiver.MessageComplete())
            continue;
        protocol.HandleFrame(receiver.Type(), receiver.Message());
    }
    return 0;
}
