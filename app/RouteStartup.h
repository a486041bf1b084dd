#pragma once
#include "phone/PhoneLimits.h"
#include "polling/PollTimes.h"
#include "routing/RouteSend.h"
#include "snpp/SnppRoute.h"

class TMessageRecorder;
class TRouteTable;
struct TGatewayState;

// For State's routes 1, 2 and 3 in turn reads GsmEn<n>, GsmPhoneType<n>, GsmPortStr<n>, GsmSmsc<n>,
// GsmPin<n> and GsmPhonePrefix<n> from State's settings (and PortRetryTime, PhoneHangLimit and
// SimReadyTime over Limits), gives every
// route its phone, opens the port of every enabled route (its device under the program
// directory's "dev/") and starts a check thread for each, which saves received messages in
// State's message directory and counts them in StatReceived. Reports, kind 1: "Start GSM
// interface on serial port COM1" or "GSM interface on serial port COM disabled" (the number
// is known only once a port was opened); kind 100, with the reason: "Can not start GSM
// interface on serial port COM1: Device or resource busy". A port that fails later is
// reported once, kind 100 "Lost GSM interface on serial port COM1", and once it opens again
// kind 1 "Start GSM interface on serial port COM1"; a phone that hung, kind 100 "GSM
// interface on serial port COM1 opened again: 5 commands in a row unanswered". A port string
// naming a device path names it in place of "COM1". Also lets State's restart wait until no
// route is sending.
void StartRoutes(TGatewayState& State, const TPhoneLimits& Limits = {}, const TPollTimes& Times = {});

// The paging bridge's route selection: SelectRoute's route of Routes, whose send takes the
// text through RouteSend with Observer and reports it as the send page does, with "  snpp:"
// and the client's address after the text, and tells Recorder how it ended.
TSnppRouteFinder SnppRouteFinder(TRouteTable& Routes, TSendObserver Observer, TMessageRecorder& Recorder);
