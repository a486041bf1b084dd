// Prefix lists and the choice of route.
#include <gtest/gtest.h>

#include "phone/Phone.h"
#include "routing/PrefixList.h"
#include "routing/RouteTable.h"

namespace {

// A prefix list, a number and whether the list covers it; Name labels the row in a failure.
struct TCoverCase {
    const char* Name;
    const char* List;
    const char* Number;
    bool Covered;
};

// A list is read as runs of digits, with anything else between them as a separator. One leading
// plus of the number is passed over, and a run must then match from the first digit: "7" covers
// "+71" but neither "27902" nor "++7902". Nothing converts 8902 to 7902, so national forms need
// their own prefix.
const TCoverCase CoverCases[] = {
    {"plus form", "7902,7910", "+79021234567", true},
    {"second prefix", "7902,7910", "79101234567", true},
    {"national form not listed", "7902,7910", "89021234567", false},
    {"blank separates", "7902 7910", "+79101234567", true},
    {"line break separates", "7902\r\n7910", "79101234567", true},
    {"semicolon separates", "7902;7910", "79101234567", true},
    {"one digit covers all of it", "7", "+71", true},
    {"prefix inside the number", "7", "27902", false},
    {"prefix inside after plus", "7", "+27902", false},
    {"empty list", "", "79021234567", false},
    {"list without digits", "abc, ;", "79021234567", false},
    {"last run ends the list", "1,79", "79021234567", true},
    {"longer than the number", "790212345678", "7902", false},
    {"two plus signs", "7", "++7902", false},
};

TEST(PrefixList, CoversTheNumbersOfItsDigitRuns)
{
    for (const TCoverCase& c : CoverCases)
        EXPECT_EQ(PrefixListCovers(c.List, c.Number), c.Covered) << c.Name;
}

TEST(RouteTable, RouteCoversReadsTheRoutesList)
{
    TRouteTable routes;
    routes.At(2).PhonePrefix = "8902,8910";
    EXPECT_TRUE(RouteCovers(routes, 2, "89101234567"));
    EXPECT_FALSE(RouteCovers(routes, 2, "79101234567"));
    // Route 3 was given no list, and an empty list covers no number.
    EXPECT_FALSE(RouteCovers(routes, 3, "89101234567"));
}

// The first enabled route covering the number whose phone is usable: a hung phone or one its
// SIM stopped leaves the number to the next route.
TEST(RouteTable, SelectRouteSkipsPhonesThatCannotSend)
{
    TRouteTable routes;
    TPhone first(TPhoneFamily::SiemensAt), second(TPhoneFamily::SiemensAt);
    for (TPhone* phone : {&first, &second}) {
        TRoute& route = routes.At(phone == &first ? 1 : 2);
        // One character '7', so both routes cover the test number and only the state of their
        // phones can decide between them.
        route.PhonePrefix.assign(1, '7');
        route.Enabled.store(true);
        route.Phone.store(phone);
    }
    first.Link.Apply({TLinkChange::PortOpened});
    second.Link.Apply({TLinkChange::PortOpened});
    EXPECT_EQ(SelectRoute(routes, "79021234567"), 1);
    // Opening the port again does not bring a hung phone back into the choice, so route 2 is still
    // taken.
    first.Link.Apply({TLinkChange::PhoneHung});
    first.Link.Apply({TLinkChange::PortOpened});
    EXPECT_EQ(SelectRoute(routes, "79021234567"), 2);
    // The answered connect carries the link's current Opening, read just before. The refused PIN
    // follows it, and route 1 stays passed over.
    first.Link.Apply({TLinkChange::ConnectAnswered, first.Link.Now().Opening});
    first.Link.Apply({TLinkChange::SimStopped, 0, TSimStop::PinRefused});
    EXPECT_EQ(SelectRoute(routes, "79021234567"), 2);
    // Route 2 is still enabled and still covers the number, but with its port closed no route
    // remains, and the result is empty instead of a fallback.
    second.Link.Apply({TLinkChange::PortClosed});
    EXPECT_FALSE(SelectRoute(routes, "79021234567").has_value());
}

TEST(RouteTable, NoRouteBeforeStartUpFillsThem)
{
    const TRouteTable routes;
    EXPECT_FALSE(SelectRoute(routes, "79021234567").has_value());
    EXPECT_FALSE(AnyRouteSending(routes));
}

} // namespace
