#pragma once
// The web site without a gateway: a site context over counters and pages of its own, and the
// site's dispatchers behind a real server.
#include <memory>
#include <string>

#include "events/TrafficCounter.h"
#include "http/HttpConnection.h"
#include "http/HttpReply.h"
#include "routing/RouteTable.h"
#include "tests/support/KeptRecords.h"
#include "tests/support/TestServer.h"
#include "web/Dispatchers.h"
#include "web/PageRegistry.h"
#include "web/SiteContext.h"

// A context whose counters, pages, routes and server status belong to the test; the rest it
// sets itself, and it registers the pages and fills the routes it needs.
class TTestSite {
public:
    TTestSite()
    {
        Context.Sent = &Sent;
        Context.NotSent = &NotSent;
        Context.HttpRequests = &HttpRequests;
        Context.SnppRequests = &SnppRequests;
        Context.Received = &Received;
        Context.Pages = &Pages;
        Context.Routes = &Routes;
        Context.Recorder = &Records;
        Context.Servers = [this] { return Servers; };
    }
    TTestSite(const TTestSite&) = delete;
    TTestSite& operator=(const TTestSite&) = delete;

    TTrafficCounter Sent;
    TTrafficCounter NotSent;
    TTrafficCounter HttpRequests;
    TTrafficCounter SnppRequests;
    TTrafficCounter Received;
    TPageRegistry Pages;
    TRouteTable Routes;
    TKeptRecords Records;
    TServerStatus Servers; // what the pages are shown of the servers
    TSiteContext Context;
};

// A test server that answers with the dispatchers over Site, with the server name of
// VersionText.
inline std::unique_ptr<THttpServer> StartSiteServer(const TSiteContext& Site, const std::string& VersionText)
{
    return StartTestServer({
        .ServerName = ServerNameOf(VersionText),
        .OnGet = [&Site](THttpConnection& Client) { HandleGet(Site, Client); },
        .OnPost = [&Site](THttpConnection& Client) { HandlePost(Site, Client); },
        .OnHead = [&Site](THttpConnection& Client) { HandleHead(Site, Client); },
    });
}
