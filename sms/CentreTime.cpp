/*
 * Reads a local date and its zone and turns them into UTC milliseconds, 11:18:45 in zone 3
 * becoming 08:18:45 UTC.
 */
#include "sms/CentreTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>

std::optional<int64_t> CentreTimeMs(const std::string& Time, const std::string& ZoneHours)
{
    std::tm t{};
    char end = 0;
    // The final %c must find nothing: a stray character after the seconds makes seven matches and
    // refuses the time.
    if (std::sscanf(Time.c_str(), "%2d.%2d.%4d %2d:%2d:%2d%c", &t.tm_mday, &t.tm_mon, &t.tm_year, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &end) != 6)
        return std::nullopt;
    int zone = 0;
    const char* first = ZoneHours.data();
    // An empty zone counts as 0.
    if (!ZoneHours.empty() && std::from_chars(first, first + ZoneHours.size(), zone).ec != std::errc())
        return std::nullopt;
    t.tm_mon -= 1;
    t.tm_year -= 1900;
    const int64_t local = static_cast<int64_t>(timegm(&t));
    return (local - int64_t{zone} * 3600) * 1000;
}
