/*
 * Reads the paging service's settings, builds its server and request bridge, and reports how the
 * start went. StartSnppInterface configures the server and its handler before it starts it, so the
 * first request already meets both. SnppStartReport then turns the outcome into a single event.
 */
#include "app/SnppStartup.h"

#include <memory>

#include "app/GatewayState.h"
#include "app/ListenFailure.h"
#include "events/ReportEvent.h"
#include "snpp/SnppBridge.h"
#include "snpp/SnppServer.h"
#include "storage/SettingsFile.h"

TSnppSettings ReadSnppSettings(TSettingsFile& Config)
{
    TSnppSettings settings;
    // Each read passes the field's present value as the fallback, so the defaults are kept in one
    // place, the initialisers of TSnppSettings.
    settings.Enabled = Config.ReadBool(Settings::SnppEn, settings.Enabled);
    settings.Port = Config.ReadInteger(Settings::SnppPort, settings.Port);
    settings.MaxConnections = Config.ReadInteger(Settings::SnppMaxConnect, settings.MaxConnections);
    settings.LineTimeSeconds = Config.ReadInteger(Settings::SnppLineTime, settings.LineTimeSeconds);
    settings.MaxMessage = Config.ReadInteger(Settings::SnppMaxMessage, settings.MaxMessage);
    return settings;
}

std::string SnppBanner(const std::string& VersionText) { return "Qarn " + VersionText + " - SNPP to SMS gateway "; }

TSnppStartReport SnppStartReport(bool Enabled, const TStatus& Started, int Port)
{
    const std::string port = std::to_string(Port);
    // Tested before Started, which says nothing about a start when the service is disabled.
    if (!Enabled)
        return {KindState, "SNPP interface on port " + port + " disabled"};
    if (Started)
        return {KindState, "Start SNPP interface on port " + port};
    return {KindError, "Cannot start SNPP interface on port " + port + ListenFailureCause(Port, Started.Error())};
}

void StartSnppInterface(TGatewayState& App, const TSnppSettings& Settings, TSnppRouteFinder FindRoute)
{
    App.SnppEnabled = Settings.Enabled;
    auto* server = new TSnppServer;
    server->SetBanner(SnppBanner(App.VersionText));
    server->SetPort(Settings.Port);
    server->SetMaxConnections(Settings.MaxConnections);
    // The setting is in seconds, the server takes milliseconds: 30 becomes 30000.
    server->SetLineTimeMs(Settings.LineTimeSeconds * 1000);
    // Zero or less leaves the server's own limit in place; cast to size_t, a negative number would
    // become a huge one.
    if (Settings.MaxMessage > 0)
        server->SetMaxMessage(static_cast<size_t>(Settings.MaxMessage));
    auto bridge = std::make_shared<TSnppBridge>(TSnppCounters{App.StatSnppRequests, App.StatSent, App.StatNotSent},
                                                TSnppAdmin{App.AdminUser, App.AdminPassword, &App.LoginThrottle}, std::move(FindRoute));
    // The lambda holds its own shared pointer, which keeps the bridge alive after this function
    // returns.
    server->SetOnRequest([bridge](TSnppQuery& Query) { bridge->Answer(Query); });
    App.SnppServer = server;
    const TStatus started = Settings.Enabled ? server->Start() : TStatus{};
    const TSnppStartReport report = SnppStartReport(Settings.Enabled, started, Settings.Port);
    ReportEvent(report.Kind, report.Text);
}
