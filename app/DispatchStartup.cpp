#include "app/DispatchStartup.h"

#include <algorithm>

#include "app/GatewayState.h"
#include "app/MainMessages.h"
#include "app/RouteBeats.h"
#include "dispatch/Dispatcher.h"
#include "dispatch/Heartbeat.h"
#include "dispatch/StoreListener.h"
#include "dispatch/StoreWatcher.h"
#include "events/ReportEvent.h"
#include "phone/Phone.h"
#include "platform/Process.h"
#include "routing/RouteTable.h"
#include "storage/SettingsFile.h"
#include "storage/SettingsKeys.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"
#include "store/postgres/PostgresMessageStore.h"

namespace {

constexpr const char* UnnamedInstance = "qarn";
constexpr int64_t MsPerSecond = 1000;

// A setting in seconds, kept within Min to Max, in milliseconds.
int64_t LimitedSecondsMs(TSettingsFile& Config, const char* Name, int Default, int Min, int Max)
{
    // The limits apply to the seconds, before the conversion: with Min 5 and Max 60, a stored 900
    // gives 60000.
    return MsPerSecond * std::clamp(Config.ReadInteger(Name, Default), Min, Max);
}

TDispatchSettings ReadDispatchSettings(TSettingsFile& Config)
{
    TDispatchSettings settings;
    settings.SendRetries = Config.ReadInteger(Settings::SendRetries, Settings::SendRetriesDefault);
    // MsPerSecond is 64 bits wide, which widens the product: 3000000 seconds give 3000000000, more
    // than a 32-bit int holds.
    settings.RetryDelayMs = MsPerSecond * Config.ReadInteger(Settings::SendRetryDelay, Settings::SendRetryDelayDefault);
    settings.RouteFailLimit = Config.ReadInteger(Settings::RouteFailLimit, Settings::RouteFailLimitDefault);
    settings.RouteRestMs = MsPerSecond * Config.ReadInteger(Settings::RouteRestTime, Settings::RouteRestTimeDefault);
    settings.LeaseMs = LimitedSecondsMs(Config, Settings::LeaseTime, Settings::LeaseTimeDefault, Settings::LeaseTimeMin,
                                        Settings::LeaseTimeMax);
    return settings;
}

bool Connected(const TRoute& Route)
{
    return Route.Enabled.load() && Route.Phone.load()->Link.Now().PortOpen();
}

// Starts the watch on the store's directory for Watched ("queued messages"), notifying Signal;
// Watcher names it in its events.
void WatchDirectory(TGatewayState& State, TChangeSignal& Signal, const std::string& Watcher, const std::string& Watched)
{
    auto* watcher = new TStoreWatcher(Signal, State.DataPath, Watcher);
    if (const TStatus started = watcher->Start(); !started)
        ReportEvent(KindError, "Can not watch " + State.DataPath + " for " + Watched + ": " + started.Error().Text());
}

// Other processes write the same store: a PostgreSQL store tells of them on its channels, a
// SQLite file by being written. The queue's changes wake the dispatchers, every commit the
// notifier and the receive command's runner.
void WatchOtherProcesses(TGatewayState& State)
{
    TChangeSignal& commits = State.Store->Commits();
    const std::string url = State.ConfigFile->ReadString(Settings::StoreUrl, "");
    if (url.empty()) {
        WatchDirectory(State, *State.QueueSignal, "Queue", "queued messages");
        WatchDirectory(State, commits, "Events", "events");
        return;
    }
    auto* listener = new TStoreListener(url, {{TPostgresMessageStore::QueueChannel, State.QueueSignal},
                                              {TPostgresMessageStore::CommitChannel, &commits}});
    if (const TStatus started = listener->Resume(); !started)
        ReportEvent(KindError, "Can not listen for queued messages: " + started.Error().Text());
}

void StartHeartbeat(const TOwnRoutes& Own)
{
    // The lambda keeps a reference to Own and is called after this function has returned, so Own
    // must outlive the heartbeat.
    const auto gather = [&Own](int64_t NowMs) { return OwnRouteBeats(Own, NowMs); };
    auto* heartbeat = new THeartbeat(Own.Store, Own.EveryMs, gather, Own.Instance);
    if (const TStatus started = heartbeat->Resume(); !started)
        ReportEvent(KindError, "Can not start the heartbeat of " + Own.Instance + ": " + started.Error().Text());
}

} // namespace

std::string InstanceNameOf(TSettingsFile& Config)
{
    // Falls back twice: to the host name when the setting is absent, and to UnnamedInstance when
    // the host name can not be read.
    return Config.ReadString(Settings::InstanceName, HostName().ValueOr(UnnamedInstance));
}

void StartDispatchers(TGatewayState& State)
{
    State.QueueSignal = new TChangeSignal;
    const std::string instance = InstanceNameOf(*State.ConfigFile);
    const auto* context = new TDispatchContext{State.Routes, *State.Store, *State.QueueSignal, ReadDispatchSettings(*State.ConfigFile),
                                               instance, State.StatSent, State.StatNotSent, PostSendPicture};
    const int64_t beatEveryMs = LimitedSecondsMs(*State.ConfigFile, Settings::HeartbeatTime, Settings::HeartbeatTimeDefault,
                                                 Settings::HeartbeatTimeMin, Settings::HeartbeatTimeMax);
    auto* own = new TOwnRoutes{State.Routes, *State.Store, instance, beatEveryMs};
    WatchOtherProcesses(State);
    for (int n = 1; n <= RouteCount; ++n) {
        if (!Connected(State.Routes.At(n)))
            continue;
        auto* dispatcher = new TDispatcher(*context, n);
        own->Dispatchers[static_cast<size_t>(n - 1)] = dispatcher;
        if (const TStatus started = dispatcher->Resume(); !started)
            ReportEvent(KindError, "Can not start the queue of " + dispatcher->Claimer + ": " + started.Error().Text());
    }
    State.OwnRoutes = own;
    StartHeartbeat(*own);
}
