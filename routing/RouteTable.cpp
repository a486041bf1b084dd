#include "routing/RouteTable.h"

#include "phone/Phone.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool CoveredBy(std::string_view Prefix, std::string_view Number)
{
    return Number.starts_with(Prefix) || (Number.starts_with('+') && Number.substr(1).starts_with(Prefix));
}

} // namespace

std::array<TRoute, RouteCount>& Routes()
{
    static auto* routes = new std::array<TRoute, RouteCount>;
    return *routes;
}

TRoute& Route(int RouteNo) { return Routes().at(static_cast<size_t>(RouteNo - 1)); }

bool PrefixListCovers(std::string_view List, std::string_view Number)
{
    size_t start = 0;
    while (start < List.size()) {
        if (!IsDigit(List[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < List.size() && IsDigit(List[end]))
            ++end;
        if (CoveredBy(List.substr(start, end - start), Number))
            return true;
        start = end;
    }
    return false;
}

bool RouteCovers(int RouteNo, const std::string& Number)
{
    return PrefixListCovers(Route(RouteNo).PhonePrefix, Number);
}

std::optional<int> SelectRoute(const std::string& Number)
{
    for (int n = 1; n <= RouteCount; ++n) {
        const TRoute& route = Route(n);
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
    for (const TRoute& route : Routes()) {
        const TPhone* phone = route.Phone.load();
        if (phone != nullptr && phone->Sending.load())
            return true;
    }
    return false;
}
