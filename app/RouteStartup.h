#pragma once
#include "phone/PhoneLimits.h"
#include "polling/PollTimes.h"
#include "routing/RouteSend.h"
#include "snpp/SnppRoute.h"

class TSettingsFile;

// Start-up step 16: for routes 1, 2 and 3 in turn reads GsmEn<n>, GsmPhoneType<n>,
// GsmPortStr<n>, GsmSmsc<n> and GsmPhonePrefix<n>, gives every route its phone, opens the
// port of every enabled route and starts a check thread for each that opened. Reports, kind 1:
// "Start GSM interface on serial port COM1" or "GSM interface on serial port COM disabled"
// (the number is known only once a port was opened); kind 100: "Can not start GSM interface
// on serial port COM1". Also lets the restart wait until no route is sending.
void StartRoutes(TSettingsFile& Config, const TPhoneLimits& Limits = {}, const TPollTimes& Times = {});

// The paging bridge's route selection: SelectRoute's route, whose send takes the 8-bit text
// through RouteSend with Observer.
TSnppRouteFinder SnppRouteFinder(TSendObserver Observer);
