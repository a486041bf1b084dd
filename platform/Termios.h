#pragma once
#include <termios.h>

#include "platform/SerialSettings.h"

// Raw termios for a serial line: no echo, no line editing, no character translation, reads
// that return at once (VMIN 0, VTIME 0), the receiver on and modem status lines ignored.
termios ToTermios(const TSerialSettings& Settings);
// The line settings a termios holds (the modem-control lines and DSR switches are not in it).
TSerialSettings FromTermios(const termios& Attributes);
