#include "app/RouteStartup.h"

#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "app/Restart.h"
#include "storage/SettingsKeys.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "storage/SettingsFile.h"
#include "routing/RouteSend.h"
#include "routing/RouteTable.h"
#include "sms/SmsMessage.h"
#include "text/Cp1251.h"

namespace {

// A phone without a family gets none: its thread idles.
TPhonePoller::THandler HandlerOf(std::optional<TPhoneFamily> Family)
{
    if (!Family)
        return {};
    switch (*Family) {
    case TPhoneFamily::NokiaFrames:
        return PollNokiaPhone;
    case TPhoneFamily::SiemensAt:
        return PollAtPhone;
    }
    return {};
}

void StartCheckThread(TRoute& Route, int RouteNo, const TPollTimes& Times)
{
    auto* thread = new TPhonePoller(Times);
    thread->OnCheck = HandlerOf(Route.Phone.load()->Family);
    thread->RouteNo = RouteNo;
    Route.CheckThread.store(thread);
    thread->Resume();
}

void StartRoute(TSettingsFile& Config, int n, const TPhoneLimits& Limits, const TPollTimes& Times)
{
    using namespace Settings;
    TRoute& route = TRouteTable::At(n);
    const bool enabled = Config.ReadBool(RouteKey(GsmEn, n), GsmEnDefault);
    auto* phone = new TPhone(PhoneFamilyOfSetting(Config.ReadInteger(RouteKey(GsmPhoneType, n), GsmPhoneTypeDefault)), Limits);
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

TSnppRouteFinder SnppRouteFinder(TSendObserver Observer)
{
    return [Observer](const std::string& Number) -> std::optional<TSnppRoute> {
        const std::optional<int> n = SelectRoute(Number);
        if (!n)
            return std::nullopt;
        TRoute& route = TRouteTable::At(*n);
        return TSnppRoute{[&route, Observer](const std::string& To, const std::string& Text) {
            TOutgoingText sms;
            sms.Number = To;
            sms.Text = Cp1251ToWide(Text);
            return RouteSend(route, sms, Observer) == TPhoneResult::Ok;
        }};
    };
}
