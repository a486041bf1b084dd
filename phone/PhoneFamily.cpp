/*
 * Names the phone families and turns a stored number into a family.
 */
#include "phone/PhoneFamily.h"

const char* PhoneFamilyName(TPhoneFamily Family)
{
    switch (Family) {
    case TPhoneFamily::NokiaFrames:
        return "Nokia frames";
    case TPhoneFamily::SiemensAt:
        return "Siemens AT";
    }
    return "?";
}

std::optional<TPhoneFamily> PhoneFamilyOfSetting(int32_t Value)
{
    // Compares instead of casting, so 2 gives none; a new family must be added to this list too.
    for (const TPhoneFamily family : {TPhoneFamily::NokiaFrames, TPhoneFamily::SiemensAt})
        if (static_cast<int32_t>(family) == Value)
            return family;
    return std::nullopt;
}
