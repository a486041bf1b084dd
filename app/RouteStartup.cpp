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

void StartCheckThread(TRoute& Route, int RouteNo, const TPollTimes& Times)
{
    auto* thread = new TPhonePoller(Times);
    thread->OnCheck = HandlerOf(Route.Phone.load()->PhoneType);
    thread->RouteNo = RouteNo;
    Route.CheckThread.store(thread);
    if (const TStatus started = thread->Resume(); !started)
        throw std::system_error(started.Error().Code(), std::generic_category());
}

void StartRoute(TSettingsFile& Config, int n, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    using namespace Settings;
    TRoute& route = Route(n);
    const bool enabled = Config.ReadBool(RouteKey(GsmEn, n), GsmEnDefault);
    auto* phone = new TPhone(Config.ReadInteger(RouteKey(GsmPhoneType, n), GsmPhoneTypeDefault), Limits);
    route.PortStr = Config.ReadString(RouteKey(GsmPortStr, n), GsmPortStrDefault(n));
    phone->Smsc = Config.ReadString(RouteKey(GsmSmsc, n), "");
    route.PhonePrefix = Config.ReadString(RouteKey(GsmPhonePrefix, n), "");
    route.Phone.store(phone);
    route.Enabled.store(enabled);
    if (!enabled) {
        ReportEvent(KindState, "GSM interface on serial port COM" + phone->PortNumber.Get() + " disabled");
        return;
    }
    if (!phone->OpenPort(route.PortStr)) {
        ReportEvent(KindError, "Can not start GSM interface on serial port COM" + phone->PortNumber.Get());
        return;
    }
    ReportEvent(KindState, "Start GSM interface on serial port COM" + phone->PortNumber.Get());
    StartCheckThread(route, n, Times);
}

} // namespace

void StartRoutes(TSettingsFile& Config, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    for (int n = 1; n <= RouteCount; ++n)
        StartRoute(Config, n, Limits, Times);
    if (App().Restarter != nullptr)
        App().Restarter->SetSendingProbe(AnyRouteSending);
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
