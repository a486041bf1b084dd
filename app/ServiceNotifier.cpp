/*
 * Turns gateway state into text messages for the service manager and sends them through
 * NotifyServiceManager. Tick is the repeating part: it sends the watchdog message when one is
 * expected, then builds the routes' text and sends it only if it differs from LastStatus.
 */
#include "app/ServiceNotifier.h"

#include "platform/ServiceManager.h"

namespace {

constexpr const char* ReadyMessage = "READY=1";
constexpr const char* ReloadingMessage = "RELOADING=1";
constexpr const char* WatchdogMessage = "WATCHDOG=1";
constexpr const char* StatusAssignment = "STATUS=";

std::string RouteText(int Number, const TRouteState& Route)
{
    std::string text = std::to_string(Number);
    if (!Route.Enabled)
        return text + " off";
    if (!Route.PortName.empty())
        text += " " + Route.PortName;
    return text + (Route.Connected ? " connected" : " waiting");
}

} // namespace

std::string RoutesStatusText(const std::vector<TRouteState>& Routes)
{
    std::string text = "routes:";
    // Numbers come from the position in Routes, so a disabled route still uses one up.
    for (size_t i = 0; i < Routes.size(); ++i)
        text += (i == 0 ? " " : ", ") + RouteText(static_cast<int>(i) + 1, Routes[i]);
    return text;
}

TServiceNotifier::TServiceNotifier() : Watchdog(ServiceWatchdogExpected()) {}

void TServiceNotifier::Ready() { NotifyServiceManager(ReadyMessage); }

void TServiceNotifier::Reloading() { NotifyServiceManager(ReloadingMessage); }

void TServiceNotifier::Tick(const std::vector<TRouteState>& Routes)
{
    if (Watchdog)
        NotifyServiceManager(WatchdogMessage);
    std::string status = RoutesStatusText(Routes);
    // LastStatus starts empty while the text holds at least "routes:", so the first Tick sends a
    // status.
    if (status == LastStatus)
        return;
    LastStatus = std::move(status);
    NotifyServiceManager(StatusAssignment + LastStatus);
}
