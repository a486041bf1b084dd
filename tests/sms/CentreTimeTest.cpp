/*
 * Checks the conversion of a service centre's local time and zone in hours to UTC milliseconds
 * since 1970, and that unreadable input gives no value.
 */
#include <gtest/gtest.h>

#include "sms/CentreTime.h"

TEST(CentreTime, ReadsTheStampInItsZoneAndRefusesWhatDoesNotRead)
{
    // The zone is subtracted: 11:18:45 at zone 2 is 09:18:45 UTC, at -3 it is 14:18:45. An empty
    // zone counts as 0.
    const struct {
        const char* Time;
        const char* Zone;
        std::optional<int64_t> Ms;
    } cases[] = {
        {"23.02.2005 11:18:45", "2", 1109150325000},
        {"23.02.2005 11:18:45", "-3", 1109168325000},
        {"01.01.1970 00:00:00", "", 0},
        {"", "0", std::nullopt},
        {"23.02.2005", "0", std::nullopt},
        {"23.02.2005 11:18:45x", "0", std::nullopt},
        {"23.02.2005 11:18:45", "two", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CentreTimeMs(c.Time, c.Zone), c.Ms) << c.Time << " " << c.Zone;
}
