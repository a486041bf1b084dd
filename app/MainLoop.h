#pragma once
#include "app/MainMessages.h"

class THost;

// Interval of the one-second tick, which hosts run on the main thread.
inline constexpr int TickIntervalMs = 1000;

// The one-second tick: LastTickTime := now, then the five counters ticked in the order StatSent,
// StatNotSent, StatHttpRequests, StatSnppRequests, StatReceived.
void TickOneSecond();

// Handles one message taken from the main thread's queue.
void DispatchMainMessage(THost& Host, const TMainMessage& Message);
