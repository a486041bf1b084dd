#pragma once
#include "http/HttpServer.h"

class TSettingsFile;

// Handlers of the pages that answer a POST; an empty one leaves its page without handler.
struct TPageHandlers {
    THttpHandler Setup;
    THttpHandler Send;
    THttpHandler State;
};

// Start-up step 7: registers the fourteen built-in pages in their fixed order.
void RegisterWebPages(const TPageHandlers& Handlers);

// Start-up step 13: creates App().WebServer with the page dispatchers, HttpPort and
// HttpMaxConnect from Config, receive time-out 60 s and send time-out 10 s, and starts it;
// reports "Start HTTP interface on port N" (kind 1). Throws std::runtime_error
// "cannot start HTTP interface on port N" when the port cannot be bound.
void StartWebInterface(TSettingsFile& Config);
