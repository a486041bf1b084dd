#pragma once
#include <string>

#include "snpp/SnppRoute.h"

struct TApp;

// The paging service's settings, with their defaults.
struct TSnppSettings {
    bool Enabled = true;      // "SnppEn"
    int Port = 444;           // "SnppPort"
    int MaxConnections = 100; // "SnppMaxConnect"
};

// Reads the settings from the configuration file (any type with ReadBool and ReadInteger).
template <class TConfig>
TSnppSettings ReadSnppSettings(TConfig& Config)
{
    TSnppSettings settings;
    settings.Enabled = Config.ReadBool("SnppEn", settings.Enabled);
    settings.Port = Config.ReadInteger("SnppPort", settings.Port);
    settings.MaxConnections = Config.ReadInteger("SnppMaxConnect", settings.MaxConnections);
    return settings;
}

// "Qarn 1.0.2.80 - SNPP to SMS gateway ", trailing space included.
std::string SnppBanner(const std::string& VersionText);

// The event that reports how the start went.
struct TSnppStartReport {
    int Kind;
    std::string Text;
};
TSnppStartReport SnppStartReport(bool Enabled, bool Started, int Port);

// Creates App.SnppServer (also when disabled, so the pages can show its settings), binds the
// bridge as its request handler, starts it when enabled and reports the outcome. A failed
// start is only reported. App.SnppEnabled and App.SnppServer are set; neither is ever freed.
void StartSnppInterface(TApp& App, const TSnppSettings& Settings, TSnppRouteFinder FindRoute);
