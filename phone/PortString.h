#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "phone/PhoneFamily.h"
#include "platform/SerialSettings.h"

// The port string of a route, such as "COM2 baud=19200".

// The first run of decimal digits ("COM12 baud=9600" gives "12"); a string without any digit
// gives the whole string.
std::string PortNumberOf(std::string_view PortString);

// The device a port string names by its path: the first word when it begins with "/"
// ("/dev/ttyUSB0 baud=115200" gives "/dev/ttyUSB0"); empty otherwise ("COM2 baud=19200").
std::string DevicePathOf(std::string_view PortString);

// What a frame-protocol phone is always driven with, whatever the route's string says, after
// the port's word ("COM3" or a device path): "COM3 baud=115200 data=8 stop=1 dtr=on".
std::string FramePortSettings(const std::string& PortWord);

// The line before the mode string applies: 115200 baud for the frame protocol, 19200 for AT
// (0 without a family), 8 data bits, no parity, 1 stop bit, DTR on, no flow control.
TSerialSettings DefaultLineSettings(std::optional<TPhoneFamily> Family);
