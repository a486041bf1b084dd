#include "api/RouteView.h"

#include <charconv>

#include "phone/Phone.h"
#include "routing/RouteTable.h"
#include "text/Cp1251.h"

std::vector<TRouteView> RouteViews(const TRouteTable& Routes)
{
    std::vector<TRouteView> views;
    for (int n = 1; n <= RouteCount; ++n) {
        const TRoute& route = Routes.At(n);
        TRouteView view;
        view.Route = n;
        view.Enabled = route.Enabled.load();
        view.Prefixes = route.PhonePrefix;
        if (const TPhone* phone = view.Enabled ? route.Phone.load() : nullptr) {
            view.Connected = phone->Link.Now().PortOpen();
            view.Device = Cp1251ToUtf8(phone->PortName());
            view.Phone = Cp1251ToUtf8(phone->Model.Get());
            view.Operator = Cp1251ToUtf8(phone->NetworkCode.Get());
            view.Signal = Cp1251ToUtf8(phone->RfLevel.Get());
            view.Battery = Cp1251ToUtf8(phone->BatteryLevel.Get());
            view.LastError = Cp1251ToUtf8(phone->LastError.Get());
        }
        views.push_back(std::move(view));
    }
    return views;
}

std::optional<double> ReadingNumber(const std::string& Text)
{
    double value = 0;
    // from_chars skips no leading space and takes no plus sign, so " 5" and "+5" give none.
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (error != std::errc() || end == Text.data())
        return std::nullopt;
    return value;
}
