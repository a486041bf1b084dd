/*
 * Picks the port number or device path out of a route's port string and supplies the line settings
 * used before that string's own are applied.
 */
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
    // Without a digit the input comes back whole, so the result is empty only for an empty string.
    if (first == PortString.end())
        return std::string(PortString);
    const auto last = std::find_if_not(first, PortString.end(), IsDigit);
    return std::string(first, last);
}

std::string DevicePathOf(std::string_view PortString)
{
    const size_t start = PortString.find_first_not_of(' ');
    if (start == std::string_view::npos || PortString[start] != '/')
        return {};
    const std::string_view word = PortString.substr(start);
    // Without a blank, find gives npos and substr takes the rest: "/dev/ttyS1" comes back whole.
    return std::string(word.substr(0, word.find(' ')));
}

std::string FramePortSettings(const std::string& PortWord)
{
    return PortWord + " baud=115200 data=8 stop=1 dtr=on";
}

TSerialSettings DefaultLineSettings(std::optional<TPhoneFamily> Family)
{
    TSerialSettings settings;
    settings.Baud = Family ? DefaultBaud(*Family) : 0;
    return settings;
}
