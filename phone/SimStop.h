#pragma once

// Why a route's SIM keeps it from working until its settings change: nothing is tried again by
// itself, since each wrong PIN brings the SIM nearer its PUK.
enum class TSimStop {
    None,
    PinRefused, // the SIM refused the stored PIN
    PukNeeded,  // the SIM asks for its PUK
    PinMissing, // the SIM asks for a PIN and none is stored
};

// "SIM refused the PIN", as events and the state page say it.
const char* SimStopName(TSimStop Stop);
