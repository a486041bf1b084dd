#pragma once
#include "app/MainMessages.h"

class THost;
struct TGatewayState;

// Interval of the one-second tick, which hosts run on the main thread.
inline constexpr int TickIntervalMs = 1000;

// The one-second tick of State: LastTickTime := now, then the five counters ticked in the
// order StatSent, StatNotSent, StatHttpRequests, StatSnppRequests, StatReceived, then the
// service manager told of the routes (and the watchdog fed).
void TickOneSecond(TGatewayState& State);

// Handles one message taken from the main thread's queue; a restart uses State's restarter.
void DispatchMainMessage(THost& Host, TGatewayState& State, const TMainMessage& Message);
