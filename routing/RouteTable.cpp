#include "routing/RouteTable.h"

#include "phone/Phone.h"
#include "routing/PrefixList.h"

std::array<TRoute, RouteCount>& TRouteTable::All()
{
    static auto* routes = new std::array<TRoute, RouteCount>;
    return *routes;
}

TRoute& TRouteTable::At(int RouteNo) { return All().at(static_cast<size_t>(RouteNo - 1)); }

bool RouteCovers(int RouteNo, const std::string& Number)
{
    return PrefixListCovers(TRouteTable::At(RouteNo).PhonePrefix, Number);
}

std::optional<int> SelectRoute(const std::string& Number)
{
    for (int n = 1; n <= RouteCount; ++n) {
        const TRoute& route = TRouteTable::At(n);
        if (!route.Enabled.load())
            continue;
        const TPhone* phone = route.Phone.load();
        if (phone != nullptr && phone->Connected.load() && RouteCovers(n, Number))
            return n;
    }
    return std::nullopt;
}

bool AnyRouteSending()
{
    for (const TRoute& route : TRouteTable::All()) {
        const TPhone* phone = route.Phone.load();
        if (phone != nullptr && phone->Sending.load())
            return true;
    }
    return false;
}
