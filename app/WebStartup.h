#pragma once
#include "web/PageRegistry.h"
#include "web/SiteContext.h"

struct TGatewayState;

// Handlers of the pages that answer a POST; an empty one leaves its page without handler.
struct TPageHandlers {
    TPageHandler Setup;
    TPageHandler Send;
    TPageHandler State;
    TPageHandler Log;
    TPageHandler SendRules;
    TPageHandler Messages;
};

// Registers the built-in pages in Pages in their fixed order: the fourteen of old, then help,
// log, sendrules and messages.
void RegisterWebPages(TPageRegistry& Pages, const TPageHandlers& Handlers);

// The pages' context over State, whose directories, counters, settings file, credentials and
// event log start-up has already made. Its server status waits until start-up is done, since
// the SNPP server is made after the HTTP listener starts; a restart request goes to
// State.Restarter as it is when asked; a busy route shows the "phoneon" tray picture.
TSiteContext SiteContextOf(TGatewayState& State);

// Creates State.WebServer with the page dispatchers over SiteContextOf(State), the server
// name of State's version, HttpPort and HttpMaxConnect from its settings, receive time-out
// 60 s and send time-out 10 s, and starts it; reports "Start HTTP interface on port N"
// (kind 1). Throws std::runtime_error "cannot start HTTP interface on port N" and its cause
// (ListenFailureCause) when the port cannot be bound.
void StartWebInterface(TGatewayState& State);
