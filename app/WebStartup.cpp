/*
 * Registers the web pages, gathers the gateway's state into a site context and starts the HTTP
 * server that serves both pages and API. GET and POST requests are offered to the API first, and
 * what it does not take goes to the pages. StartWebInterface needs the configuration file, the
 * log, the recorder and the credentials in State beforehand; RunStartup keeps that order. Requests
 * can arrive while later start-up steps still run, so some of the context's functions wait for
 * StartupDone.
 */
#include "app/WebStartup.h"

#include <stdexcept>
#include <string>

#include "api/ApiContext.h"
#include "api/ApiDispatch.h"
#include "api/ApiTexts.h"
#include "app/ApiStartup.h"
#include "app/GatewayState.h"
#include "app/GatewayStatus.h"
#include "app/ListenFailure.h"
#include "app/MainMessages.h"
#include "app/Restart.h"
#include "app/StoreListing.h"
#include "events/EventLog.h"
#include "events/ReportEvent.h"
#include "http/HttpReply.h"
#include "http/HttpServer.h"
#include "platform/Clock.h"
#include "storage/SettingsKeys.h"
#include "storage/SettingsFile.h"
#include "web/Dispatchers.h"

namespace {

constexpr int HttpRecvTimeoutSeconds = 60;
constexpr int HttpSendTimeoutSeconds = 10;

} // namespace

void RegisterWebPages(TPageRegistry& Pages, const TPageHandlers& Handlers)
{
    // Names given alone get RegisterPage's default handling; the others are answered by the
    // function the caller put in Handlers.
    Pages.RegisterPage("about");
    Pages.RegisterPage("setup", Handlers.Setup);
    Pages.RegisterPage("setupok");
    Pages.RegisterPage("setuperr");
    Pages.RegisterPage("send", Handlers.Send);
    Pages.RegisterPage("sentok");
    Pages.RegisterPage("senterr");
    Pages.RegisterPage("state", Handlers.State);
    Pages.RegisterPage("state1");
    Pages.RegisterPage("state2");
    Pages.RegisterPage("state3");
    Pages.RegisterPage("index");
    Pages.RegisterPage("menu");
    Pages.RegisterPage("welcome");
    Pages.RegisterPage("help");
    Pages.RegisterPage("log", Handlers.Log);
    Pages.RegisterPage("sendrules", Handlers.SendRules);
    Pages.RegisterPage("messages", Handlers.Messages);
}

// Pages, routes and counters go in as pointers, so the pages see the live objects, and the lambdas
// capture State by reference. State must therefore outlive the returned context.
TSiteContext SiteContextOf(TGatewayState& State)
{
    TSiteContext site;
    site.DataPath = State.DataPath;
    site.VersionText = State.VersionText;
    site.Pages = &State.Pages;
    site.Routes = &State.Routes;
    site.Sent = &State.StatSent;
    site.NotSent = &State.StatNotSent;
    site.HttpRequests = &State.StatHttpRequests;
    site.SnppRequests = &State.StatSnppRequests;
    site.Received = &State.StatReceived;
    // Blocks the asking thread until RunStartup sets StartupDone, because the web server accepts
    // requests before the other servers and routes are started. Afterwards the wait returns at
    // once.
    site.Servers = [&State] {
        State.StartupDone.wait(false);
        return ServerStatus(State);
    };
    site.AdminUser = State.AdminUser;
    site.AdminPassword = State.AdminPassword;
    site.LoginThrottle = &State.LoginThrottle;
    // The limits are read once, here, so the log has to be open already; without one the two
    // fields keep their initial values.
    if (TEventLog* log = State.EventLog.load()) {
        site.LogMaxSize = log->MaxSize();
        site.LogMaxCount = log->MaxCount();
    }
    // Unlike the limits, the name is asked of the log on each call, so the pages get the one in
    // use at that moment. Without a log it is empty.
    site.LogFileName = [&State] {
        TEventLog* log = State.EventLog.load();
        return log != nullptr ? log->FileName() : std::string();
    };
    site.AddressSuffix =
        State.ConfigFile->ReadBool(Settings::SendPageAddressSuffix, Settings::SendPageAddressSuffixDefault);
    site.SendPageNeedsAdmin =
        State.ConfigFile->ReadString(Settings::SendPageAuth, Settings::SendPageAuthDefault) == Settings::SendPageAuthAdmin;
    site.Settings = State.ConfigFile;
    site.SettingsLock = &State.ConfigLock;
    // Restarter is looked up when a restart is asked for, not while the context is built.
    site.RequestRestart = [&State] { return RequestRestart(*State.Restarter); };
    site.Recorder = State.Recorder;
    site.ListMessages = [&State](const TMessageQuery& Query) { return ListStored(*State.Store, Query); };
    site.RouteQueue = [&State](const std::string& PrefixList) { return StoredRouteQueue(*State.Store, PrefixList); };
    // Waits as Servers does before touching OwnRoutes. The clock is read after the wait, so the
    // beats are judged by the time of the answer.
    site.Instances = [&State] {
        State.StartupDone.wait(false);
        return StoredInstances(*State.OwnRoutes, NowMs());
    };
    site.RouteBusy = PostSendPicture;
    return site;
}

void StartWebInterface(TGatewayState& State)
{
    TSettingsFile& config = *State.ConfigFile;
    // All three live until the process ends.
    const auto* site = new TSiteContext(SiteContextOf(State));
    const TApiContext* api = MakeApiContext(State);
    auto* server = new THttpServer;
    // HEAD goes straight to the pages, without asking the API. The handlers copy the pointers, not
    // the contexts, which is why the contexts must never be freed while the server runs.
    server->OnHead = [site](THttpConnection& Client) { HandleHead(*site, Client); };
    // HandleApiRequest returns true once it has taken the request; calling HandleGet as well would
    // answer it twice.
    server->OnGet = [site, api](THttpConnection& Client) {
        if (!HandleApiRequest(*api, Client))
            HandleGet(*site, Client);
    };
    server->OnPost = [site, api](THttpConnection& Client) {
        if (!HandleApiRequest(*api, Client))
            HandlePost(*site, Client);
    };
    server->ServerName = ServerNameOf(State.VersionText);
    server->Port = config.ReadInteger(Settings::HttpPort, Settings::HttpPortDefault);
    server->BindAddress = config.ReadString(Settings::HttpBindAddress, "");
    // Zero or less falls back to the default below, before the cast to size_t could turn a
    // negative number into a huge limit.
    const int maxBody = config.ReadInteger(Settings::ApiMaxBody, Settings::ApiMaxBodyDefault);
    server->JsonBodies = {std::string(ApiTexts::PathPrefix),
                          static_cast<size_t>(maxBody > 0 ? maxBody : Settings::ApiMaxBodyDefault)};
    server->SetMaxConnections(config.ReadInteger(Settings::HttpMaxConnect, Settings::HttpMaxConnectDefault));
    server->SetRecvTimeout(HttpRecvTimeoutSeconds);
    server->SetSendTimeout(HttpSendTimeoutSeconds);
    server->SetRequestTime(config.ReadInteger(Settings::HttpRequestTime, Settings::HttpRequestTimeDefault));
    // Stored before the start, so State.WebServer is set even when the start fails.
    State.WebServer = server;
    const std::string port = std::to_string(server->Port);
    // A failed start throws, unlike that of the paging service, which is only reported. RunStartup
    // catches it, shows the message and returns false, so the routes and dispatchers are not
    // started.
    if (const TStatus started = server->StartServer(); !started)
        throw std::runtime_error("cannot start HTTP interface on port " + port +
                                 ListenFailureCause(server->Port, started.Error()));
    ReportEvent(KindState, "Start HTTP interface on port " + port);
}
