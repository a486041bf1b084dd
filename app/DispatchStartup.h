#pragma once

#include <string>

struct TGatewayState;
class TSettingsFile;

class TChangeSignal;

// The setting InstanceName, by default the host name: how this process names itself in leases.
std::string InstanceNameOf(TSettingsFile& Config);

// What another process's writes to the store wake: Signal, by a PostgreSQL store's NOTIFY on
// Channel or by the SQLite file being written. Name names the watching thread in its events
// ("Queue"), Watched what it waits for in the event of a watch that did not start ("queued messages").
struct TStoreWatch {
    TChangeSignal& Signal;
    const char* Channel;
    std::string Name;
    std::string Watched;
};

// Starts the thread that notifies Watch.Signal when another process writes the store.
void WatchOtherProcesses(TGatewayState& State, const TStoreWatch& Watch);

// Reads the queue's settings, starts the watch on the store's directory, one dispatcher for
// every route whose phone is connected and the heartbeat of this instance's routes. After
// StartRoutes; State's store is open.
void StartDispatchers(TGatewayState& State);
