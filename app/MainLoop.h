#pragma once
#include "app/MainMessages.h"

class THost;

// Interval of Timer1, which hosts run on the main thread.
inline constexpr int Timer1IntervalMs = 1000;

// Timer1's tick: LastTickTime := now, then the five counters ticked in the order StatSent,
// StatNotSent, StatHttpRequests, StatSnppRequests, StatReceived.
void Timer1Timer();

// Handles one message taken from the main thread's queue: $0401 sets the tray picture,
// $0402 runs QuitAfterRestart. Any other number is ignored.
void DispatchMainMessage(THost& Host, const TMainMessage& Message);
