#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "events/TrafficCounter.h"
#include "platform/CriticalSection.h"

class TSettingsFile;
class TEventLog;
class TTerminal;
class THttpServer;
class TSnppServer;
class TRestarter;

// Process-wide state made by start-up. Everything here is set on the main thread before the
// threads that read it are started, and lives until the process ends; LastTickTime is the one
// field written while other threads run.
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

    TTrafficCounter StatSent;
    TTrafficCounter StatNotSent;
    TTrafficCounter StatHttpRequests;
    TTrafficCounter StatSnppRequests;
    TTrafficCounter StatReceived;

    TEventLog* EventLog = nullptr;
    TTerminal* Terminal = nullptr;
    THttpServer* WebServer = nullptr;
    TSnppServer* SnppServer = nullptr;
    bool SnppEnabled = false;
    std::string AdminUser;
    std::string AdminPassword;

    TRestarter* Restarter = nullptr; // set by the program entry before start-up

    // Set (and notified) once start-up has run its last step. Page handlers that read the
    // fields written after the HTTP listener started (SnppServer, SnppEnabled, the
    // credentials) wait for it, which also orders those writes before their reads.
    std::atomic<bool> StartupDone{false};
};

// The one instance; never destroyed.
TGatewayState& App();
