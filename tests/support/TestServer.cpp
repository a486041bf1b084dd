/*
 * Builds a server from a setup and tries to start it on a fresh port, up to 20 times, handing over
 * the first that runs.
 */
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>

#include "tests/support/RawClient.h"

std::unique_ptr<THttpServer> StartTestServer(const TTestServerSetup& Setup)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto server = std::make_unique<THttpServer>(Setup.LingerMs);
        server->OnGet = Setup.OnGet;
        server->OnPost = Setup.OnPost;
        server->OnHead = Setup.OnHead;
        server->ServerName = Setup.ServerName;
        server->SetMaxConnections(Setup.MaxConnections);
        server->SetRecvTimeout(Setup.TimeoutSeconds);
        server->SetSendTimeout(Setup.TimeoutSeconds);
        // The port can be taken before StartServer claims it, so a failed start drops this server
        // and picks another port.
        server->Port = FreePort();
        if (server->StartServer())
            return server;
    }
    ADD_FAILURE() << "no free port for the test server";
    return nullptr;
}
