#pragma once

#include <string>

struct TGatewayState;
class TSettingsFile;

// The setting InstanceName, by default the host name: how this process names itself in leases.
std::string InstanceNameOf(TSettingsFile& Config);


// Reads the queue's settings, starts the watch of other processes' writes to the store (for
// the dispatchers, and for the notifier and the receive command's runner), one dispatcher for
// every route whose phone is connected and the heartbeat of this instance's routes. After
// StartRoutes; State's store is open.
void StartDispatchers(TGatewayState& State);
