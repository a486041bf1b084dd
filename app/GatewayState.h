#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "auth/LoginThrottle.h"
#include "events/TrafficCounter.h"
#include "platform/CriticalSection.h"
#include "polling/ReceivedMessageFiles.h"
#include "routing/RouteTable.h"
#include "web/PageRegistry.h"

class TSettingsFile;
class TEventLog;
class TTerminal;
class THttpServer;
class TSnppServer;
class TRestarter;
class TMessageRecorder;
class TMessageStore;
class TChangeSignal;
struct TOwnRoutes;
class TServiceNotifier;

// The running gateway's state, one instance made by the program entry (RunGateway) and handed
// by reference to start-up, the hosts and the window; the layers below get only the parts
// they need, through their own contexts. Everything here is set on the main thread before
// the threads that read it are started, and lives until the process ends; LastTickTime is
// written while other threads run.
struct TGatewayState {
    std::string ProgramDir; // each directory text ends with "/"
    std::string DataPath;
    std::string LogPath;
    std::string MsgPath;
    std::string VersionText;

    int64_t StartTime = 0;                 // epoch milliseconds
    std::atomic<int64_t> LastTickTime{0};  // epoch milliseconds of the last one-second tick

    TSettingsFile* ConfigFile = nullptr;
    TCriticalSection ConfigLock;
    TLoginThrottle LoginThrottle; // shared by the setup page and the SNPP login

    TTrafficCounter StatSent;
    TTrafficCounter StatNotSent;
    TTrafficCounter StatHttpRequests;
    TTrafficCounter StatSnppRequests;
    TTrafficCounter StatReceived;

    // The built-in pages, registered first by start-up and read-only afterwards.
    TPageRegistry Pages;
    // The routes, filled by start-up (StartRoutes) and read-only afterwards.
    TRouteTable Routes;

    // The insms files of MsgPath, one name counter for every route.
    TReceivedMessageFiles ReceivedFiles;

    // Made by start-up after the terminal already shows events: the event sinks read it.
    std::atomic<TEventLog*> EventLog{nullptr};
    TTerminal* Terminal = nullptr;
    TMessageStore* Store = nullptr; // opened before the listeners start
    TMessageRecorder* Recorder = nullptr; // records into Store, made with it
    TChangeSignal* QueueSignal = nullptr; // wakes the dispatchers; made with them after the routes
    TOwnRoutes* OwnRoutes = nullptr;     // this instance's heartbeat; made with the dispatchers
    THttpServer* WebServer = nullptr;
    TSnppServer* SnppServer = nullptr;
    bool SnppEnabled = false;
    std::string AdminUser;
    std::string AdminPassword;

    TRestarter* Restarter = nullptr; // set by the program entry before start-up
    TServiceNotifier* Service = nullptr; // set by the program entry; main thread only

    // Set (and notified) once start-up has run its last step. Readers on other threads of
    // the fields written after the HTTP listener started (SnppServer, SnppEnabled) wait for
    // it, which also orders those writes before their reads.
    std::atomic<bool> StartupDone{false};
};
