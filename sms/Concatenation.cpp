/*
 * Walks the information elements of a header in order and lets the first concatenation element
 * decide.
 */
#include "sms/Concatenation.h"

#include "sms/Gsm0340.h"
#include "sms/SmsMessage.h"

std::optional<TConcatenation> ConcatenationOf(const TSmsMessage& Message)
{
    if (Message.UdhKind == TUdhKind::None)
        return std::nullopt;
    const auto& udh = Message.Udh;
    // One past the header's last octet; with a length octet of 255 this is 256, still within Udh.
    const size_t end = size_t{1} + udh[0];
    // Elements: identifier, length, that many octets.
    for (size_t at = 1; at + 1 < end;) {
        const uint8_t iei = udh[at];
        const size_t length = udh[at + 1];
        const size_t data = at + 2;
        // An element that claims octets beyond the header, such as length 4 at data 3 with end 6,
        // ends the search before they are read.
        if (data + length > end)
            return std::nullopt;
        std::optional<TConcatenation> found;
        // A known identifier with another length is stepped over like a foreign element.
        if (iei == Gsm0340::IeiConcatenation && length == Gsm0340::IeiConcatenationOctets)
            found = TConcatenation{udh[data], udh[data + 1], udh[data + 2]};
        else if (iei == Gsm0340::IeiConcatenation16 && length == Gsm0340::IeiConcatenation16Octets)
            found = TConcatenation{udh[data] << 8 | udh[data + 1], udh[data + 2], udh[data + 3]};
        if (found) {
            if (found->Count < 1 || found->Sequence < 1 || found->Sequence > found->Count)
                return std::nullopt;
            return found;
        }
        at = data + length;
    }
    return std::nullopt;
}
