#include "sms/OctetReader.h"

TResult<void, TDecodeError> TOctetReader::Result() const
{
    if (Failed)
        return TDecodeError{*Failed, TDecodeFault::TooShort};
    return {};
}

uint8_t TOctetReader::Octet(TPduField Field)
{
    const std::span<const uint8_t> one = Take(1, Field);
    return one.empty() ? 0 : one[0];
}

std::span<const uint8_t> TOctetReader::Take(size_t Count, TPduField Field)
{
    if (Failed || Octets.size() - Pos < Count) {
        if (!Failed)
            Failed = Field;
        return {};
    }
    const std::span<const uint8_t> part = Octets.subspan(Pos, Count);
    Pos += Count;
    return part;
}
