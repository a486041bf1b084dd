#include "routing/RouteTable.h"

#include "phone/Phone.h"
#include "routing/PrefixList.h"

bool RouteCovers(const TRouteTable& Routes, int RouteNo, const std::string& Number)
{
    return PrefixListCovers(Routes.At(RouteNo).PhonePrefix, Number);
}

std::optional<int> SelectRoute(const TRouteTable& Routes, const std::string& Number)
{
    for (int n = 1; n <= RouteCount; ++n) {
        const TRoute& route = Routes.At(n);
        if (!route.Enabled.load())
            continue;
        const TPhone* phone = route.Phone.load();
        if (phone != nullptr && phone->Link.Now().Usable() && RouteCovers(Routes, n, Number))
            return n;
    }
    return std::nullopt;
}

bool AnyRouteSending(const TRouteTable& Routes)
{
    for (const TRoute& route : Routes.All()) {
        const TPhone* phone = route.Phone.load();
        if (phone != nullptr && phone->Link.Now().Sending)
            return true;
    }
    return false;
}
