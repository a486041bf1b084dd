/*
 * Drives delivery reports through the recorder into a SQLite store in a temporary directory, then
 * checks both sides of the result: the event lines captured on the way and the rows left in the
 * store. The fixture first takes a message through enqueue, claim, part records and the end of the
 * attempt, because a report can only be matched to parts that already carry a reference. The test
 * then feeds reports in a fixed order, and that order decides the outcome: a final failure is
 * followed by a late success that must not undo it.
 */
#include <gtest/gtest.h>

#include "polling/StoreRecorder.h"
#include "platform/Clock.h"
#include "store/sqlite/SqliteMessageStore.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int64_t Hour = 3'600'000;

// Status reports handed to the recorder as a phone hands them, over a real store file.
class StoreRecorderReports : public ::testing::Test {
protected:
    // A two-part message to +79021234567 asking for reports, sent on route 1 with the
    // phone's references 5 and 6.
    int64_t Sent()
    {
        // The calls follow the queue's own order, and the claim, the part records and the end of
        // the attempt all name the same holder, "gw/route 1". The Held checks stop a lost claim
        // from passing as a prepared message.
        TNewMessage m;
        m.Number = "+79021234567";
        m.Text = "two parts";
        m.Report = true;
        const int64_t now = NowMs();
        const int64_t id = Store.Enqueue({m}, now)[0];
        EXPECT_TRUE(Store.Claim({"gw/route 1", 1, {"7"}, now, Hour}));
        for (int n = 1; n <= 2; ++n)
            EXPECT_TRUE(Store.RecordPart({id, n, 2, 3, TPartState::Submitted, 1, "", now, 4 + n, std::nullopt,
                                          std::nullopt},
                                         "gw/route 1")
                            .Held);
        EXPECT_TRUE(Store.EndAttempt({id, "gw/route 1", TMessageState::Sent, now, 0, "", {}, 0}).Held);
        return id;
    }

    static TReceivedReport Report(int Reference, uint8_t Status, int Route = 1)
    {
        return {Route, {Reference, "+79021234567", "25.12.2026 20:19:54", "3", "25.12.2026 20:20:04", "3", Status}};
    }

    // Members are built from top to bottom and destroyed in reverse. Store needs Dir.Path and
    // Recorder needs Store, so changing this order would use a member before it exists.
    TTempDir Dir;
    TSqliteMessageStore Store{Dir.Path + "qarn.db"};
    TStoreRecorder Recorder{Store, 72 * Hour};
    TReportCapture Events;
};

TEST_F(StoreRecorderReports, EachReportAndTheMessagesStateAreReportedAndStored)
{
    const int64_t id = Sent();
    std::string message = "SMS message ";
    message.append(std::to_string(id)).append(" to phone +79021234567");
    std::string part = "Delivery report for ";
    part.append(message).append(", sms part ");
    // Part 1 is delivered at once. Part 2 goes from pending (0x21) to undelivered (0x62), which
    // also ends the message as undelivered. The later 0x00 for part 2 is told as "already
    // undelivered" and changes nothing. The last report repeats reference 6 and the phone number
    // but comes from route 2, so it matches no part.
    Recorder.RecordReport(Report(5, 0x00));
    Recorder.RecordReport(Report(6, 0x21));
    Recorder.RecordReport(Report(6, 0x62));
    Recorder.RecordReport(Report(6, 0x00));
    Recorder.RecordReport(Report(6, 0x00, 2));
    EXPECT_EQ(Events.All(), (std::vector<std::string>{
                                part + "1 of 2: delivered (received by the recipient)",
                                part + "2 of 2: pending (recipient busy, still trying)",
                                part + "2 of 2: undelivered (no response from the recipient, the centre gave up)",
                                message + " undelivered: no response from the recipient, the centre gave up",
                                part + "2 of 2 already undelivered: received by the recipient",
                                "Delivery report on route 2 for reference 6 to phone +79021234567 matches no SMS "
                                "message: received by the recipient",
                            }));
    const auto found = Store.Find(id);
    EXPECT_EQ(found->Message.State, TMessageState::Undelivered);
    // An assertion that ends the test, since the next lines dereference the report.
    ASSERT_TRUE(found->Parts[0].Report);
    // 20:19:54 and 20:20:04 in zone +3.
    EXPECT_EQ(found->Parts[0].Report->CentreMs, 1798219194000);
    // Ten seconds after the centre's time, as in the report; both are stored as UTC milliseconds,
    // so 20:20:04 at +3 is 17:20:04 UTC.
    EXPECT_EQ(found->Parts[0].Report->DischargeMs, 1798219204000);

    // The one that matched nothing is kept unmatched (the messages page lists it: tests/app/StoreListingTest).
    const std::vector<TReportRecord> unmatched = Store.UnmatchedReports("", 50);
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].Route, 2);
    EXPECT_EQ(unmatched[0].Reference, 6);
    EXPECT_EQ(unmatched[0].Recipient, "+79021234567");
    EXPECT_EQ(unmatched[0].CentreMs, 1798219194000);
    EXPECT_EQ(unmatched[0].DischargeMs, 1798219204000);
}

} // namespace
