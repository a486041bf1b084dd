// The messages page's listing of the status reports no message matched, over a real store file.
#include <gtest/gtest.h>

#include "app/StoreListing.h"
#include "platform/Clock.h"
#include "store/sqlite/SqliteMessageStore.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int64_t Hour = 3'600'000;

TEST(StoreListing, UnmatchedReportsAreListedNewestFirstOnePageOnly)
{
    TTempDir dir;
    TSqliteMessageStore store{dir.Path + "qarn.db"};
    TReportRecord report;
    report.Route = 2;
    report.Reference = 6;
    report.Recipient = "+79021234567";
    // 20:19:54 and 20:20:04 on 25.12.2026 in zone +3.
    report.CentreMs = 1798219194000;
    report.DischargeMs = 1798219204000;
    report.Status = 0x00;
    report.ReceivedMs = NowMs();
    EXPECT_FALSE(store.RecordReport(report, 72 * Hour).Delivery);

    const std::vector<TListedMessage> unmatched = ListStored(store, {UnmatchedState, "", 50, 0, 0});
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].Text, "status report for reference 6: received by the recipient");
    EXPECT_EQ(unmatched[0].Route, 2);
    EXPECT_EQ(unmatched[0].Number, "+79021234567");
    EXPECT_EQ(unmatched[0].CentreTime, "2026-12-25 17:19:54Z");
    EXPECT_EQ(unmatched[0].Updated, "2026-12-25 17:20:04Z");
    EXPECT_TRUE(ListStored(store, {UnmatchedState, "", 50, unmatched[0].Id, 0}).empty()) << "one page only";
    EXPECT_TRUE(ListStored(store, {UnmatchedState, "+79020000000", 50, 0, 0}).empty());
}

} // namespace
