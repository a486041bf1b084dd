/*
 * Runs a table of Origin, Referer and Host values through FromOwnOrigin. A filled Origin decides
 * alone, the Referer counts when Origin is empty, and two empty headers pass, as from a client
 * that is no browser.
 */
#include <gtest/gtest.h>

#include "web/RequestOrigin.h"

TEST(RequestOrigin, OnlyTheGatewaysOwnPagesOrNoBrowserPass)
{
    struct TRow {
        const char* Name;
        // The blank at the start is the one after the header's colon; an empty string stands for
        // an absent header.
        const char* Origin;
        const char* Referer;
        const char* Host;
        bool Passes;
    } rows[] = {
        {"neither header", "", "", " 127.0.0.1:8080", true},
        {"own origin", " http://127.0.0.1:8080", "", " 127.0.0.1:8080", true},
        {"own origin, other letter case", " HTTP://GateWay:80", "", " gateway:80", true},
        {"own referer", "", " http://gw:8080/setup.htm?mode=1", " gw:8080", true},
        {"origin decides over the referer", " http://evil.example", " http://gw:8080/setup.htm", " gw:8080", false},
        {"other site", " https://evil.example", "", " gw:8080", false},
        {"other port", " http://gw:8081", "", " gw:8080", false},
        {"a longer name", " http://gw:8080.evil.example", "", " gw:8080", false},
        {"referer of another site", "", " http://evil.example/gw:8080/", " gw:8080", false},
        {"opaque origin", " null", "", " gw:8080", false},
        {"no host to compare", " http://gw:8080", "", "", false},
    };
    // The row's name is printed on a mismatch, since the loop's line number is the same for each
    // row.
    for (const TRow& row : rows)
        EXPECT_EQ(FromOwnOrigin(row.Origin, row.Referer, row.Host), row.Passes) << row.Name;
}
