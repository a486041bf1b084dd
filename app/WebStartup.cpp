#include "app/WebStartup.h"

#include <stdexcept>
#include <string>

#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "storage/SettingsKeys.h"
#include "storage/SettingsFile.h"
#include "web/Dispatchers.h"
#include "web/PageRegistry.h"

namespace {

constexpr int HttpRecvTimeoutSeconds = 60;
constexpr int HttpSendTimeoutSeconds = 10;

} // namespace

void RegisterWebPages(const TPageHandlers& Handlers)
{
    TPageRegistry& pages = Pages();
    pages.RegisterPage("about");
    pages.RegisterPage("setup", Handlers.Setup);
    pages.RegisterPage("setupok");
    pages.RegisterPage("setuperr");
    pages.RegisterPage("send", Handlers.Send);
    pages.RegisterPage("sentok");
    pages.RegisterPage("senterr");
    pages.RegisterPage("state", Handlers.State);
    pages.RegisterPage("state1");
    pages.RegisterPage("state2");
    pages.RegisterPage("state3");
    pages.RegisterPage("index");
    pages.RegisterPage("menu");
    pages.RegisterPage("welcome");
}

void StartWebInterface(TSettingsFile& Config)
{
    // Lives until the process ends.
    auto* server = new THttpServer;
    server->OnHead = HandleHead;
    server->OnGet = HandleGet;
    server->OnPost = HandlePost;
    server->Port = Config.ReadInteger(Settings::HttpPort, Settings::HttpPortDefault);
    server->SetMaxConnections(Config.ReadInteger(Settings::HttpMaxConnect, Settings::HttpMaxConnectDefault));
    server->SetRecvTimeout(HttpRecvTimeoutSeconds);
    server->SetSendTimeout(HttpSendTimeoutSeconds);
    App().WebServer = server;
    const std::string port = std::to_string(server->Port);
    if (!server->StartServer())
        throw std::runtime_error("cannot start HTTP interface on port " + port);
    ReportEvent(KindState, "Start HTTP interface on port " + port);
}
