#include <gtest/gtest.h>

#include <vector>

#include "desktop/OpenTargets.h"
#include "desktop/StateTexts.h"

TEST(StateTexts, InterfaceLine)
{
    const struct {
        const char* Name;
        TInterfaceState State;
        TStateLine Expected;
    } cases[] = {
        {"snpp disabled", {true, 80, false, false, 444}, {"HTTP started at port 80, SNPP disabled", false}},
        {"both running", {true, 8080, true, true, 4444}, {"HTTP started at port 8080, SNPP started at port 4444", false}},
        {"snpp failed", {true, 80, true, false, 444}, {"HTTP started at port 80, SNPP not started at port 444", true}},
        {"http failed", {false, 80, false, false, 444}, {"HTTP not started at port 80, SNPP disabled", true}},
        {"both failed", {false, 81, true, false, 445}, {"HTTP not started at port 81, SNPP not started at port 445", true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceLine(c.State), c.Expected) << c.Name;
}

TEST(StateTexts, RouteLine)
{
    const TRouteState off{}, com1{true, true, "COM1"}, com2{true, true, "COM12"}, com3Down{true, false, "COM3"},
        com1Down{true, false, "COM1"}, usb{true, true, "/dev/serial/by-id/usb-modem-if00-port0"};
    const struct {
        const char* Name;
        std::vector<TRouteState> Routes;
        TStateLine Expected;
    } cases[] = {
        {"no route enabled", {off, off, off}, {"GSM interface disabled", std::nullopt}},
        {"routes 1 and 3, 3 not connected", {com1, off, com3Down}, {"GSM interface started at ports: COM1", true}},
        {"two connected", {com1, com2, off}, {"GSM interface started at ports: COM1,COM12", false}},
        {"only failed routes", {com1Down, off, com3Down}, {"GSM interface not started !", true}},
        {"disabled route's port not listed", {TRouteState{false, true, "COM2"}, com1, off}, {"GSM interface started at ports: COM1", false}},
        {"a device path", {com1, usb, off}, {"GSM interface started at ports: COM1,/dev/serial/by-id/usb-modem-if00-port0", false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RouteLine(c.Routes), c.Expected) << c.Name;
}

TEST(StateTexts, Uptime)
{
    constexpr int64_t second = 1000, minute = 60 * second, hour = 60 * minute, day = 24 * hour;
    const struct {
        int64_t Elapsed;
        const char* Expected;
    } cases[] = {
        {0, "0 days 00:00:00"},
        {day + 2 * hour + 3 * minute + 4 * second, "1 days 02:03:04"},
        {day - 1, "0 days 23:59:59"},
        {400 * day + 999, "400 days 00:00:00"},
        {-5 * second, "0 days 00:00:00"}, // the clock set back
    };
    for (const auto& c : cases)
        EXPECT_EQ(UptimeText(c.Elapsed), c.Expected) << c.Elapsed;
}

TEST(OpenTargets, LocalPages)
{
    EXPECT_EQ(LocalServerAddress(8080), "http://127.0.0.1:8080");
    EXPECT_EQ(UncachedPage(8080, "/state.htm", 0x1E240), "http://127.0.0.1:8080/state.htm?mode=1&tm=0001E240");
    EXPECT_EQ(UncachedPage(80, "/setup.htm", 0xFFFFFFFFu), "http://127.0.0.1:80/setup.htm?mode=1&tm=FFFFFFFF");
}
