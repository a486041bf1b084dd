#include "app/RouteStartup.h"

#include <system_error>

#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "app/Restart.h"
#include "storage/SettingsKeys.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "storage/SettingsFile.h"
#include "routing/RouteTable.h"

namespace {

constexpr int32_t NokiaType = 0;
constexpr int32_t SiemensType = 1;
// Under the program directory: the links dev/COM1 ... that name a route's device.
constexpr const char* DeviceLinkDir = "dev/";

TPhonePoller::THandler HandlerOf(int32_t PhoneType)
{
    switch (PhoneType) {
    case NokiaType:
        return PollNokiaPhone;
    case SiemensType:
        return PollAtPhone;
    default:
        return {}; // idles
    }
}

void StartCheckThread(TGatewayState& State, TRoute& Route, const TPollTimes& Times)
{
    auto* thread = new TPhonePoller({Route, State.StatReceived, State.MsgPath, State.ReceivedFiles}, Times);
    thread->OnCheck = HandlerOf(Route.Phone.load()->PhoneType);
    Route.CheckThread.store(thread);
    if (const TStatus started = thread->Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
}

void StartRoute(TGatewayState& State, int n, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    using namespace Settings;
    TSettingsFile& config = *State.ConfigFile;
    TRoute& route = Route(n);
    const bool enabled = config.ReadBool(RouteKey(GsmEn, n), GsmEnDefault);
    auto* phone = new TPhone(config.ReadInteger(RouteKey(GsmPhoneType, n), GsmPhoneTypeDefault), Limits);
    route.PortStr = config.ReadString(RouteKey(GsmPortStr, n), GsmPortStrDefault(n));
    phone->Smsc = config.ReadString(RouteKey(GsmSmsc, n), "");
    route.PhonePrefix = config.ReadString(RouteKey(GsmPhonePrefix, n), "");
    route.Phone.store(phone);
    route.Enabled.store(enabled);
    if (!enabled) {
        ReportEvent(KindState, "GSM interface on serial port COM" + phone->PortNumber.Get() + " disabled");
        return;
    }
    if (!phone->OpenPort(State.ProgramDir + DeviceLinkDir, route.PortStr)) {
        ReportEvent(KindError, "Can not start GSM interface on serial port COM" + phone->PortNumber.Get());
        return;
    }
    ReportEvent(KindState, "Start GSM interface on serial port COM" + phone->PortNumber.Get());
    StartCheckThread(State, route, Times);
}

} // namespace

void StartRoutes(TGatewayState& State, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    for (int n = 1; n <= RouteCount; ++n)
        StartRoute(State, n, Limits, Times);
    if (State.Restarter != nullptr)
        State.Restarter->SetSendingProbe(AnyRouteSending);
}

TSnppRouteFinder SnppRouteFinder()
{
    return [](const std::string& Number) -> std::optional<TSnppRoute> {
        const std::optional<int> n = SelectRoute(Number);
        if (!n)
            return std::nullopt;
        TRoute& route = Route(*n);
        TPhone* phone = route.Phone.load();
        return TSnppRoute{&route.Lock, [phone](const std::string& To, const std::string& Text) {
                              return phone->SendText(To, Text);
                          }};
    };
}
