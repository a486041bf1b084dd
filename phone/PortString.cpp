#include "phone/PortString.h"

#include <algorithm>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int DefaultBaud(TPhoneFamily Family)
{
    switch (Family) {
    case TPhoneFamily::NokiaFrames:
        return 115200;
    case TPhoneFamily::SiemensAt:
        return 19200;
    }
    return 0;
}

} // namespace

std::string PortNumberOf(std::string_view PortString)
{
    const auto first = std::find_if(PortString.begin(), PortString.end(), IsDigit);
    if (first == PortString.end())
        return std::string(PortString);
    const auto last = std::find_if_not(first, PortString.end(), IsDigit);
    return std::string(first, last);
}

std::string FramePortSettings(const std::string& PortNumber)
{
    return "COM" + PortNumber + " baud=115200 data=8 stop=1 dtr=on";
}

TSerialSettings DefaultLineSettings(std::optional<TPhoneFamily> Family)
{
    TSerialSettings settings;
    settings.Baud = Family ? DefaultBaud(*Family) : 0;
    return settings;
}
