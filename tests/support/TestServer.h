#pragma once
#include <memory>
#include <string>

#include "http/HttpServer.h"

// What StartTestServer sets on its server.
struct TTestServerSetup {
    int LingerMs = 0;
    int MaxConnections = 100;
    int TimeoutSeconds = 5; // send and receive
    std::string ServerName = {};
    THttpHandler OnGet = {};
    THttpHandler OnPost = {};
    THttpHandler OnHead = {};
};

// A THttpServer started on a free port; destroying it waits for its connections.
std::unique_ptr<THttpServer> StartTestServer(const TTestServerSetup& Setup);
