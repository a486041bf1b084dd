/*
 * Tests how a delivery report finds the part it belongs to and what that does to the message.
 * Submitted queues, claims and records a message with given phone references, Report then stores a
 * report, and the returned change tells which part matched, whether it moved and whether the
 * message settled. A report that finds no part is kept as unmatched, and recording the part's
 * reference later can pick it up. A sent message settles when its last part is delivered or when
 * one fails for good. StatusEvents reads the resulting events and ends them as it goes.
 */
#include <gtest/gtest.h>

#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;
constexpr int64_t Hour = 3'600'000;
constexpr int64_t Window = 72 * Hour;
constexpr const char* Number = "+79021234567";

class ReportStore : public TStoreBackendTest {
protected:
    // A message asking for reports, claimed on Route at At with its parts' phone references
    // Refs recorded as submitted a moment later; sent unless Sent is false. Its id.
    int64_t Submitted(std::vector<int> Refs, int64_t At, int Route = 1, const std::string& To = Number,
                      bool Sent = true, bool Report = true)
    {
        TNewMessage m;
        m.Number = To;
        m.Text = "text";
        m.Report = Report;
        const int64_t id = Store->Enqueue({m}, At)[0];
        // The same name goes into the claim, the parts and the attempt's end, because the store
        // answers through Held whether this claimer still has the message.
        const std::string claimer = "gw/route " + std::to_string(Route);
        // The claim names no message, only a route and a prefix that the numbers here share, so no
        // other message should be queued when this runs.
        EXPECT_TRUE(Store->Claim({claimer, Route, {"7"}, At, Hour}));
        const int count = static_cast<int>(Refs.size());
        // Part n takes Refs[n - 1] and the time At + n. With Refs {10, 11, 12} at T0 the parts are
        // stored at T0 + 1 to T0 + 3 and the attempt ends at T0 + 4.
        for (int n = 1; n <= count; ++n)
            EXPECT_TRUE(Store->RecordPart(Part(id, n, count, Route, Refs[static_cast<size_t>(n - 1)], At + n), claimer).Held);
        if (Sent) {
            EXPECT_TRUE(Store->EndAttempt({id, claimer, TMessageState::Sent, At + count + 1, 0, "", {}, 0}).Held);
        }
        return id;
    }

    static TPartRecord Part(int64_t Id, int PartNo, int Count, int Route, std::optional<int> Ref, int64_t At)
    {
        // Without a reference the part is still being written; with one it counts as submitted.
        // The early-report tests record the same part twice, first without and then with its
        // reference.
        return {Id, PartNo, Count, 9, Ref ? TPartState::Submitted : TPartState::Writing, Route, "", At, Ref,
                std::nullopt, std::nullopt};
    }

    TDeliveryChange Report(int Ref, int Status, int64_t At, int Route = 1, const std::string& To = Number)
    {
        TReportRecord r;
        r.Route = Route;
        r.Reference = Ref;
        r.Recipient = To;
        // The three times lie 1000 ms apart so that each can be told from the others once stored:
        // for At = T0 + 100 the centre time is T0 - 1900.
        r.CentreMs = At - 2000;
        r.DischargeMs = At - 1000;
        r.Status = Status;
        r.ReceivedMs = At;
        return Store->RecordReport(r, Window);
    }

    TMessageState StateOf(int64_t Id) { return Store->Find(Id)->Message.State; }

    // The message.status events of Id, oldest first, as "previous>state: error".
    std::vector<std::string> StatusEvents(int64_t Id)
    {
        std::vector<std::string> seen;
        // DueEvents gives only the earliest open event of each message, so a round reveals one
        // step and must end it before the next shows. Four events take four rounds and a fifth
        // that finds nothing; the bound of 20 ends the loop even if events kept coming back.
        for (int round = 0; round < 20; ++round) {
            const std::vector<TEventRecord> due = Store->DueEvents(T0 + 1000 * Hour, T0 - Hour, 100);
            if (due.empty())
                break;
            std::vector<TDeliveryEnd> ends;
            for (const TEventRecord& e : due) {
                if (e.MessageId == Id)
                    seen.push_back(std::string(e.Previous ? MessageStateName(*e.Previous) : "-") + ">" +
                                   MessageStateName(e.State) + ": " + e.Error);
                // Events of other messages are ended too, or they would come back each round. A
                // later call therefore sees only events that were not yet read by this one.
                ends.push_back({e.Id, true, false, T0, 0, ""});
            }
            Store->EndDeliveries(ends);
        }
        return seen;
    }
};

QARN_STORE_BACKENDS(ReportStore);

// Which part a report finds: each case stores two candidate messages (a, then b an hour
// later) and then one report, and names the message it must match (or none). Each case
// has its own stretch of time, far past the window of those before it.
TEST_P(ReportStore, MatchesTheMostRecentPartOfItsRouteReferenceAndRecipientWithinTheWindow)
{
    struct TCase {
        const char* Name;
        int RouteA, RouteB;
        const char* ToA;
        int64_t ReportAt;
        int ReportRoute;
        const char* ReportTo;
        char Matches; // 'a', 'b' or '-'
    };
    // ReportAt includes T0, and b is sent an hour after a. In the "older only" case the report
    // comes at 72.5 h: a is half an hour out of the window, while b at 71.5 h is inside but has
    // another recipient, so neither matches. In the last case b's part, stored at T0 + 1 h + 1 ms,
    // is 99 ms past the window.
    const TCase cases[] = {
        {"wrapped: both reference 7, the newer", 1, 1, Number, T0 + 2 * Hour, 1, Number, 'b'},
        {"the newer on another route", 1, 2, Number, T0 + 2 * Hour, 1, Number, 'a'},
        {"only parts of another route", 2, 2, Number, T0 + 2 * Hour, 1, Number, '-'},
        {"the newer to another recipient", 1, 1, "+79029999999", T0 + 2 * Hour, 1, "+79029999999", 'a'},
        {"another recipient than both", 1, 1, Number, T0 + 2 * Hour, 1, "+79020000000", '-'},
        {"the recipient without its plus", 1, 1, Number, T0 + 2 * Hour, 1, "79021234567", 'b'},
        {"past the window of the older only", 1, 1, "+79029999999", T0 + Window + Hour / 2, 1, "+79029999999", '-'},
        {"past the window of both", 1, 1, Number, T0 + Hour + Window + 100, 1, Number, '-'},
    };
    int64_t base = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Steps of 720 h keep reference 7 of the earlier cases out of reach, as one store serves
        // the whole table.
        base += 10 * Window;
        const int64_t a = Submitted({7}, base + T0, c.RouteA, c.ToA);
        const int64_t b = Submitted({7}, base + T0 + Hour, c.RouteB, Number);
        const TDeliveryChange change = Report(7, 0x00, base + c.ReportAt, c.ReportRoute, c.ReportTo);
        const int64_t expected = c.Matches == 'a' ? a : c.Matches == 'b' ? b : 0;
        EXPECT_EQ(change.Report.MessageId, expected);
        EXPECT_EQ(change.Delivery.has_value(), expected != 0);
        EXPECT_EQ(StateOf(a), expected == a ? TMessageState::Delivered : TMessageState::Sent);
        EXPECT_EQ(StateOf(b), expected == b ? TMessageState::Delivered : TMessageState::Sent);
        const std::vector<TReportRecord> unmatched = Store->UnmatchedReports("", 10);
        // Unmatched reports of earlier cases are still stored, so only the first row, the newest,
        // is compared with this report.
        const bool listed = !unmatched.empty() && unmatched.front().Id == change.Report.Id;
        EXPECT_EQ(listed, expected == 0) << "an unmatched report is kept and listed";
    }
}

TEST_P(ReportStore, AMessageThatAskedForNoReportIsNeverMatched)
{
    const int64_t asked = Submitted({7}, T0);
    // This message is newer and has the same route, reference and recipient, so recency alone
    // would pick it; the report must go to the older one that asked.
    Submitted({7}, T0 + Hour, 1, Number, true, false);
    EXPECT_EQ(Report(7, 0x00, T0 + 2 * Hour).Report.MessageId, asked);
}

TEST_P(ReportStore, EveryPartDeliveredMakesTheMessageDeliveredOnceWithItsEvent)
{
    const int64_t id = Submitted({10, 11, 12}, T0);
    EXPECT_EQ(Report(10, 0x00, T0 + 100).Settled, std::nullopt);
    const TDeliveryChange second = Report(11, 0x00, T0 + 200);
    EXPECT_TRUE(second.Moved);
    EXPECT_EQ(second.Report.PartNo, 2);
    EXPECT_EQ(second.PartCount, 3);
    EXPECT_EQ(second.Number, Number);
    EXPECT_EQ(StateOf(id), TMessageState::Sent) << "a part still waits";
    const TDeliveryChange last = Report(12, 0x00, T0 + 300);
    ASSERT_TRUE(last.Settled);
    EXPECT_EQ(last.Settled->State, TMessageState::Delivered);
    EXPECT_EQ(last.Settled->Id, id);

    const auto found = Store->Find(id);
    EXPECT_EQ(found->Message.State, TMessageState::Delivered);
    // The message takes the time of the report that settled it, not that of its sending at T0 + 4.
    EXPECT_EQ(found->Message.UpdatedMs, T0 + 300);
    ASSERT_EQ(found->Parts.size(), 3u);
    for (const TPartRecord& part : found->Parts) {
        EXPECT_EQ(part.Delivery, TPartDelivery::Delivered);
        ASSERT_TRUE(part.Report);
        EXPECT_EQ(part.Report->Reference, *part.PhoneRef);
        EXPECT_EQ(part.Report->DischargeMs, part.Report->ReceivedMs - 1000);
        EXPECT_EQ(part.Report->CentreMs, part.Report->ReceivedMs - 2000);
        EXPECT_EQ(part.UpdatedMs, T0 + part.PartNo) << "the submit's moment stays";
    }
    EXPECT_EQ(StatusEvents(id), (std::vector<std::string>{"->queued: ", "queued>sending: ", "sending>sent: ",
                                                          "sent>delivered: "}));
    EXPECT_TRUE(Store->UnmatchedReports("", 10).empty());
}

TEST_P(ReportStore, APermanentFailureMakesTheMessageUndeliveredWithTheStatusInWords)
{
    const int64_t id = Submitted({20, 21}, T0);
    // Status 0x21 is not final: the part is matched but stays open for a later report.
    const TDeliveryChange pending = Report(21, 0x21, T0 + 100);
    EXPECT_EQ(pending.Delivery, TPartDelivery::Pending);
    EXPECT_EQ(StateOf(id), TMessageState::Sent) << "the centre still tries";
    const TDeliveryChange failed = Report(21, 0x46, T0 + 200);
    EXPECT_TRUE(failed.Moved);
    // One failed part settles the message, though part 1 with reference 20 has no report yet.
    ASSERT_TRUE(failed.Settled);
    EXPECT_EQ(failed.Settled->State, TMessageState::Undelivered);
    EXPECT_EQ(failed.Settled->Reason, "validity period expired");

    // Later reports move the waiting part and leave the message and the failed part alone.
    EXPECT_TRUE(Report(20, 0x00, T0 + 300).Moved);
    const TDeliveryChange again = Report(21, 0x00, T0 + 400);
    EXPECT_FALSE(again.Moved) << "a final delivery stays";
    EXPECT_EQ(again.Report.MessageId, id) << "a repeat is kept matched";
    EXPECT_EQ(again.Delivery, TPartDelivery::Undelivered);
    const auto found = Store->Find(id);
    EXPECT_EQ(found->Message.State, TMessageState::Undelivered);
    EXPECT_EQ(found->Message.LastError, "validity period expired");
    EXPECT_EQ(found->Parts[0].Delivery, TPartDelivery::Delivered);
    EXPECT_EQ(found->Parts[1].Delivery, TPartDelivery::Undelivered);
    // The later 0x00 was kept but did not replace the status that made the part fail.
    EXPECT_EQ(found->Parts[1].Report->Status, 0x46);
    EXPECT_EQ(StatusEvents(id).back(), "sent>undelivered: validity period expired");
}

TEST_P(ReportStore, AReportBeforeItsPartsReferenceIsMatchedWhenTheReferenceIsRecorded)
{
    TNewMessage m;
    m.Number = Number;
    m.Text = "early";
    m.Report = true;
    const int64_t id = Store->Enqueue({m}, T0)[0];
    ASSERT_TRUE(Store->Claim({"gw/1", 1, {"7"}, T0, Hour}));
    ASSERT_TRUE(Store->RecordPart(Part(id, 1, 2, 1, 30, T0 + 1), "gw/1").Held);
    // Part 2 has no reference yet, so a report for 31 finds nothing to match.
    ASSERT_TRUE(Store->RecordPart(Part(id, 2, 2, 1, std::nullopt, T0 + 2), "gw/1").Held);
    // Part 2's report comes while its submit's reply is still being read; another route's
    // report with the same reference stays apart.
    EXPECT_EQ(Report(31, 0x00, T0 + 3).Report.MessageId, 0);
    EXPECT_EQ(Report(31, 0x00, T0 + 3, 2).Report.MessageId, 0);
    EXPECT_EQ(Report(30, 0x00, T0 + 4).Report.PartNo, 1);

    // Storing reference 31 also takes the unmatched report of route 1 that was waiting for it, and
    // returns the change in Matched.
    const TPartRecorded recorded = Store->RecordPart(Part(id, 2, 2, 1, 31, T0 + 5), "gw/1");
    ASSERT_TRUE(recorded.Held);
    ASSERT_EQ(recorded.Matched.size(), 1u);
    EXPECT_EQ(recorded.Matched[0].Report.PartNo, 2);
    EXPECT_EQ(recorded.Matched[0].Delivery, TPartDelivery::Delivered);
    EXPECT_FALSE(recorded.Matched[0].Settled) << "the message is still being sent";
    EXPECT_EQ(StateOf(id), TMessageState::Sending);
    ASSERT_EQ(Store->UnmatchedReports("", 10).size(), 1u);
    EXPECT_EQ(Store->UnmatchedReports("", 10)[0].Route, 2);

    // Both parts are already delivered, so ending the attempt takes the message from sending
    // through sent to delivered in one call.
    const TAttemptEnded ended = Store->EndAttempt({id, "gw/1", TMessageState::Sent, T0 + 6, 0, "", {}, 0});
    ASSERT_TRUE(ended.Settled);
    EXPECT_EQ(ended.Settled->State, TMessageState::Delivered);
    EXPECT_EQ(StatusEvents(id).back(), "sent>delivered: ");
}

// The last part's answer is written with the attempt's end, alone or with the next claim: its
// early report is matched then, and the message settles in the same transaction.
TEST_P(ReportStore, ALastPartRecordedWithItsEndTakesItsEarlyReport)
{
    for (const bool withClaim : {false, true}) {
        SCOPED_TRACE(withClaim ? "EndAttemptAndClaim" : "EndAttempt");
        // Each row its own prefix, so that its claims take its own messages.
        const std::string prefix = withClaim ? "7902200" : "7902100";
        const std::string to = "+" + prefix + "0001";
        const int ref = withClaim ? 52 : 50;
        const int64_t at = T0 + (withClaim ? 100 : 0);
        TNewMessage m;
        m.Number = to;
        m.Text = "last";
        m.Report = true;
        TNewMessage next;
        next.Number = "+" + prefix + "0002";
        next.Text = "next";
        const std::vector<int64_t> ids = Store->Enqueue({m, next}, at);
        const TClaimRequest claim{"gw/1", 1, {prefix}, at, Hour};
        // The prefix fits both messages; the one queued first is taken, which leaves ids[1] for
        // the claim made with the end.
        ASSERT_EQ(Store->Claim(claim)->Message.Id, ids[0]);
        ASSERT_TRUE(Store->RecordPart(Part(ids[0], 1, 2, 1, ref, at + 1), "gw/1").Held);
        ASSERT_TRUE(Store->RecordPart(Part(ids[0], 2, 2, 1, std::nullopt, at + 2), "gw/1").Held);
        EXPECT_EQ(Report(ref + 1, 0x00, at + 3, 1, to).Report.MessageId, 0);
        EXPECT_EQ(Report(ref, 0x00, at + 4, 1, to).Report.PartNo, 1);

        // The end carries part 2 with its reference, so the store gets the reference and the sent
        // state together.
        const TAttemptEnd end{ids[0], "gw/1", TMessageState::Sent, at + 5, 0, "", Part(ids[0], 2, 2, 1, ref + 1, at + 5),
                              0};
        const auto opening = [](const TMessageDetail&) { return std::optional<TPartRecord>(); };
        TAttemptEnded ended;
        if (withClaim) {
            const TEndAndClaim done = Store->EndAttemptAndClaim(end, claim, opening);
            ASSERT_TRUE(done.Next);
            EXPECT_EQ(done.Next->Message.Id, ids[1]);
            ended = done.Ended;
        } else {
            ended = Store->EndAttempt(end);
        }
        ASSERT_TRUE(ended.Held);
        ASSERT_EQ(ended.Matched.size(), 1u);
        EXPECT_EQ(ended.Matched[0].Report.PartNo, 2);
        EXPECT_EQ(ended.Matched[0].Delivery, TPartDelivery::Delivered);
        ASSERT_TRUE(ended.Settled);
        EXPECT_EQ(ended.Settled->State, TMessageState::Delivered);
        EXPECT_EQ(StateOf(ids[0]), TMessageState::Delivered);
        EXPECT_EQ(Store->Find(ids[0])->Parts[1].Delivery, TPartDelivery::Delivered);
        EXPECT_TRUE(Store->UnmatchedReports(to, 10).empty());
        EXPECT_EQ(StatusEvents(ids[0]).back(), "sent>delivered: ");
    }
}

TEST_P(ReportStore, AnUnmatchedReportFromBeforeThisAttemptIsLeftAlone)
{
    EXPECT_EQ(Report(40, 0x00, T0 - 10).Report.MessageId, 0);
    // Reference 40 is stored at T0 + 1 for an attempt claimed at T0, but the report came 10 ms
    // before that claim and so cannot be about this attempt. With Sent false the message stays in
    // sending.
    const int64_t id = Submitted({40}, T0, 1, Number, false);
    EXPECT_EQ(StateOf(id), TMessageState::Sending);
    const std::vector<TReportRecord> unmatched = Store->UnmatchedReports(Number, 10);
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(unmatched[0].Reference, 40);
    EXPECT_EQ(unmatched[0].Recipient, Number);
    EXPECT_EQ(unmatched[0].ReceivedMs, T0 - 10);
    EXPECT_TRUE(Store->UnmatchedReports("+79020000000", 10).empty());
    // The recipient is found with or without its plus.
    EXPECT_EQ(Store->UnmatchedReports("79021234567", 10).size(), 1u);
}

} // namespace
