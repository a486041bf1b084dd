#pragma once
#include <cstdint>
#include <optional>

// How a phone is driven; the values are those the GsmPhoneType setting stores.
enum class TPhoneFamily : int32_t {
    NokiaFrames = 0, // the frame protocol over the serial cable
    SiemensAt = 1,   // AT commands in PDU mode
};

const char* PhoneFamilyName(TPhoneFamily Family);

// The family a stored GsmPhoneType names; none for any other value (a hand-edited file),
// which gives a phone without a protocol.
std::optional<TPhoneFamily> PhoneFamilyOfSetting(int32_t Value);
