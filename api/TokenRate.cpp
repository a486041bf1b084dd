#include "api/TokenRate.h"

#include <algorithm>
#include <cmath>

std::optional<int> TTokenRate::Take(int PerMinute, TClock::time_point Now)
{
    const double perSecond = PerMinute / 60.0;
    if (Calls < 0)
        Calls = PerMinute;
    else
        Calls = std::min<double>(PerMinute, Calls + std::chrono::duration<double>(Now - Last).count() * perSecond);
    Last = Now;
    if (Calls >= 1) {
        Calls -= 1;
        return std::nullopt;
    }
    return std::max(1, static_cast<int>(std::ceil((1 - Calls) / perSecond)));
}
