/*
 * Checks InstanceRows, which yields nothing for no instance or a single one and otherwise a row
 * per instance with a cell for each route.
 */
#include <gtest/gtest.h>

#include "web/StateInstances.h"

TEST(StateInstances, ALoneGatewayGetsNoRowsAndSharedOnesARowPerInstance)
{
    const TInstanceRoutes own{"gw<1>", true, false, {{1, "connected", "COM1", 3}, {2, "off", "", 0}}};
    const TInstanceRoutes east{"east", false, true, {{3, "resting", "/dev/ttyUSB0", 0}}};
    EXPECT_TRUE(InstanceRows({}).empty());
    EXPECT_TRUE(InstanceRows({own}).empty());

    const std::vector<TInstanceRow> rows = InstanceRows({own, east});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Option, "Instance gw&lt;1&gt; (this gateway)");
    // Route 2 has no port and shows its state alone; route 3 is not listed, so its cell stays
    // empty.
    EXPECT_EQ(rows[0].Cells, (std::array<std::string, RouteCount>{"connected<br>COM1<br>Queue: 3", "off", ""}));
    EXPECT_EQ(rows[1].Option, "Instance east (down)");
    EXPECT_EQ(rows[1].Cells, (std::array<std::string, RouteCount>{"", "", "resting<br>/dev/ttyUSB0<br>Queue: 0"}));
}
