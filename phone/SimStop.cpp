/*
 * Gives each SIM stop reason a fixed English phrase; a value outside the enum gives "?".
 */
#include "phone/SimStop.h"

const char* SimStopName(TSimStop Stop)
{
    switch (Stop) {
    case TSimStop::None: return "SIM ready";
    case TSimStop::PinRefused: return "SIM refused the PIN";
    case TSimStop::PukNeeded: return "SIM asks for its PUK";
    case TSimStop::PinMissing: return "SIM asks for a PIN and none is set";
    }
    return "?";
}
