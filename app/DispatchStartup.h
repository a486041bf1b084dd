#pragma once

struct TGatewayState;

// Reads the queue's settings, starts the watch on the store's directory and one dispatcher
// for every route whose phone is connected. After StartRoutes; State's store is open.
void StartDispatchers(TGatewayState& State);
