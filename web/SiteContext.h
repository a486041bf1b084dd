#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "routing/RouteSend.h"
#include "web/MessageListing.h"
#include "web/StateInstances.h"
#include "web/StateQueue.h"

class TCriticalSection;
class TLoginThrottle;
class TMessageRecorder;
class TPageRegistry;
class TRouteTable;
class TSettingsFile;
class TTrafficCounter;

// One listener as the pages show it; zeros for a server that does not exist.
struct TListenerStatus {
    bool Active = false;    // listening
    int Port = 0;
    int Connections = 0;    // open now
    int MaxConnections = 0;
};

// The status snapshot of the servers, taken for each page that shows them.
struct TServerStatus {
    TListenerStatus Http;
    TListenerStatus Snpp;
    bool SnppEnabled = false; // the HTTP interface cannot be switched off
};

// What the page handlers read, count and ask for besides the request. Made by start-up before
// the listener starts and read-only afterwards; every pointer is set. The counters and the
// settings lock guard themselves; a route publishes its fields as TRoute says.
struct TSiteContext {
    std::string DataPath;    // the data directory, ending with "/"
    std::string VersionText; // "1.0.0.1"
    const TPageRegistry* Pages = nullptr; // the built-in pages: templates and POST handlers
    TRouteTable* Routes = nullptr;        // the routes the pages show and send through

    TTrafficCounter* Sent = nullptr;         // messages a phone took
    TTrafficCounter* NotSent = nullptr;      // messages refused or failed
    TTrafficCounter* HttpRequests = nullptr; // every request the dispatchers get
    TTrafficCounter* SnppRequests = nullptr; // shown only
    TTrafficCounter* Received = nullptr;     // shown only

    // The servers as they are now; waits until start-up has made every one of them.
    std::function<TServerStatus()> Servers;

    std::string AdminUser;     // the credentials the setup page asks for
    std::string AdminPassword; // as stored: a salted hash
    TLoginThrottle* LoginThrottle = nullptr; // every check of the setup page's credentials
    int32_t LogMaxSize = 0;    // the event log's limits, shown on the setup form
    int32_t LogMaxCount = 0;
    // The current event log file's name; empty before its first row.
    std::function<std::string()> LogFileName;
    bool AddressSuffix = true; // SendPageAddressSuffix: web texts end with "  ip:" and the address
    bool SendPageNeedsAdmin = false; // SendPageAuth "admin": sending asks for the credentials

    TSettingsFile* Settings = nullptr;        // what the setup page saves into,
    TCriticalSection* SettingsLock = nullptr; // held for the whole save

    // The setup page's restart after a save: the text its page shows.
    std::function<std::string()> RequestRestart;
    TMessageRecorder* Recorder = nullptr; // told of every send the send page makes
    TMessageLister ListMessages;          // what the messages page shows
    TRouteQueueReader RouteQueue;         // what the state page shows of each route's queue
    TInstanceReader Instances;            // the instances sharing the store, for the state page
    // Told around every send through a route (see RouteSend).
    TSendObserver RouteBusy;
};
