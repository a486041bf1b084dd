#pragma once

struct TApiContext;
struct TGatewayState;

// The API's context over State, whose store, settings file, counters and login throttle
// start-up has already made; its tokens are those of State's settings file as it changes.
// The server load and the wake-up of the dispatchers wait until start-up is done, since the
// SNPP server and the queue signal are made after the HTTP listener starts. Lives until the
// process ends.
const TApiContext* MakeApiContext(TGatewayState& State);
