#pragma once

#include <string>

struct TGatewayState;
class TSettingsFile;

// The setting InstanceName, by default the host name: how this process names itself in leases.
std::string InstanceNameOf(TSettingsFile& Config);

// Reads the queue's settings, starts the watch on the store's directory, one dispatcher for
// every route whose phone is connected and the heartbeat of this instance's routes. After
// StartRoutes; State's store is open.
void StartDispatchers(TGatewayState& State);
