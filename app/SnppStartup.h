#pragma once
#include <string>

#include "storage/SettingsKeys.h"
#include "platform/SystemResult.h"
#include "snpp/SnppRoute.h"

struct TGatewayState;
class TSettingsFile;

// The paging service's settings.
struct TSnppSettings {
    bool Enabled = Settings::SnppEnDefault;
    int Port = Settings::SnppPortDefault;
    int MaxConnections = Settings::SnppMaxConnectDefault;
    int LineTimeSeconds = Settings::SnppLineTimeDefault;
    int MaxMessage = Settings::SnppMaxMessageDefault;
};

// "SnppEn", "SnppPort", "SnppMaxConnect", "SnppLineTime" and "SnppMaxMessage", each with its
// default.
TSnppSettings ReadSnppSettings(TSettingsFile& Config);

// "Qarn 1.0.2.80 - SNPP to SMS gateway ", trailing space included.
std::string SnppBanner(const std::string& VersionText);

// The event that reports how the start went; a failure names its cause (ListenFailureCause).
struct TSnppStartReport {
    int Kind;
    std::string Text;
};
TSnppStartReport SnppStartReport(bool Enabled, const TStatus& Started, int Port);

// Creates App.SnppServer (also when disabled, so the pages can show its settings), binds the
// bridge as its request handler (with App's request and send counters and the administrator's
// credentials as they are now), starts it when enabled and reports the outcome. A failed
// start is only reported. App.SnppEnabled and App.SnppServer are set; neither is ever freed.
void StartSnppInterface(TGatewayState& App, const TSnppSettings& Settings, TSnppRouteFinder FindRoute);
