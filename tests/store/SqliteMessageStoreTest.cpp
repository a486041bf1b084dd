/*
 * Takes messages through the store from queueing to their final state, and checks the SQLite file
 * itself. The MessageStore tests use the store's interface alone: a message is enqueued, claimed
 * under a lease, has its parts recorded and its attempt ended, and the last two hold only for the
 * claimer that has the lease. The SqliteStore and SqliteStoreFile tests also open the file
 * directly, to read its settings or to turn it back to an older schema before the store opens it
 * again. Times are arguments throughout, so leases and retries run out without waiting.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "store/open/OpenStore.h"
#include "store/sqlite/SqliteSchema.h"
#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;
// The lease length in milliseconds that ClaimBy asks for; a claim made at T0 still holds at T0 +
// 59'999.
constexpr int64_t Lease = 60'000;

// Sets what most tests vary and leaves the other fields at their defaults; a test that needs a
// token, a validity or a report sets it on the result.
TNewMessage Message(const std::string& Number, const std::string& Text, int Priority = 0)
{
    TNewMessage m;
    m.Number = Number;
    m.Text = Text;
    m.Priority = Priority;
    return m;
}

// Claims for route 1 whoever the claimer is, so tests with several claimers differ in the name
// only. The statistics test relies on that route.
TClaimRequest ClaimBy(const std::string& Claimer, std::vector<std::string> Prefixes, int64_t Now)
{
    return {Claimer, 1, std::move(Prefixes), Now, Lease};
}

// A raw statement on the file, beside the store, as another program would.
void Poke(const std::string& Path, const char* Sql)
{
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    // Runs each statement of the string in turn, which lets the migration tests pass a whole
    // downgrade at once. The error text belongs to the connection, so it is read before the close.
    EXPECT_EQ(sqlite3_exec(db, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The order of the members matters: Path and Store are built from Dir, and as members are
// destroyed in reverse, the store closes its file before Dir goes.
class SqliteStore : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string Path = Dir.Path + "qarn.db";
    std::unique_ptr<TMessageStore> Store = OpenMessageStore(Dir.Path);
};

class MessageStore : public TStoreBackendTest {};
QARN_STORE_BACKENDS(MessageStore);

TEST_P(MessageStore, KeepsFullUnicodeAndTimesAcrossReopen)
{
    // Mixes characters of one, two, three and four UTF-8 bytes, so a store that cuts or converts
    // any of these lengths fails.
    const std::string text = "Привет 😀 €[]";
    const auto ids = Store->Enqueue({Message("+79021234567", text, 3)}, T0);
    ASSERT_EQ(ids.size(), 1u);
    const std::string location = Store->Location();
    // Closed before reopening, so what is found comes from storage; the location had to be copied
    // while the store still existed.
    Store.reset();
    auto reopened = Reopen();
    const auto found = reopened->Find(ids[0]);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Message.Text, text);
    EXPECT_EQ(found->Message.Number, "+79021234567");
    EXPECT_EQ(found->Message.State, TMessageState::Queued);
    EXPECT_EQ(found->Message.Priority, 3);
    EXPECT_EQ(found->Message.CreatedMs, T0);
    EXPECT_EQ(reopened->Location(), location);
}

// A transaction bigger than the WAL's limit grows the file for itself alone: the next commit
// after its checkpoint cuts it back, and the file stays when the store closes.
TEST_F(SqliteStore, TheWalIsCutBackAfterABigTransactionAndStaysBetweenConnections)
{
    const std::string wal = Path + "-wal";
    constexpr uintmax_t Limit = 4 << 20;
    // 6000 texts of 1000 bytes make some 6 MB in one transaction, well over the limit of 4'194'304
    // bytes.
    Store->Enqueue(std::vector<TNewMessage>(6000, Message("+79021234567", std::string(1000, 'x'))), T0);
    EXPECT_GT(std::filesystem::file_size(wal), Limit);
    Store->Enqueue({Message("+79021234567", "after")}, T0);
    EXPECT_LE(std::filesystem::file_size(wal), Limit);
    Store.reset();
    EXPECT_TRUE(std::filesystem::exists(wal));
    // List gives the newest first, so the front is the message of the second, small transaction.
    EXPECT_EQ(OpenMessageStore(Dir.Path)->List({}).front().Text, "after");
}

TEST_F(SqliteStore, FileIsInWalModeAtSchemaVersion)
{
    EXPECT_EQ(Store->Location(), Path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // WAL mode is stored in the file, so a plain connection that never asked for it still reports
    // it.
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // The text belongs to the statement and is gone once that is finalized, so it is compared
    // first.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), SqliteSchemaVersion());
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_P(MessageStore, ClaimTakesPriorityThenAgeWithinThePrefixes)
{
    // Priority counts only among messages the prefixes cover: the 9 is passed over, the 5 goes
    // first, and the two of priority 0 follow in the order they were queued. A number matches with
    // or without its plus.
    const auto ids = Store->Enqueue({Message("+79020000001", "old"), Message("+79100000002", "other prefix", 9),
                                     Message("79020000003", "urgent", 5), Message("+79020000004", "new")},
                                    T0);
    std::vector<int64_t> order;
    // Each claim moves its message out of the queue, and Now stands still so that no lease runs
    // out; the loop therefore ends once the covered messages are used up.
    while (auto claimed = Store->Claim(ClaimBy("r1", {"7902", "8"}, T0 + 1)))
        order.push_back(claimed->Message.Id);
    EXPECT_EQ(order, (std::vector<int64_t>{ids[2], ids[0], ids[3]}));
    // An empty list covers nothing, rather than everything: a message is still queued at this
    // point.
    EXPECT_FALSE(Store->Claim(ClaimBy("r1", {}, T0 + 1)));
    const auto other = Store->Claim(ClaimBy("r2", {"791"}, T0 + 1));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Message.State, TMessageState::Sending);
    // An attempt is counted and recorded when the claim is made, not when it ends.
    EXPECT_EQ(other->Message.Attempts, 1);
    ASSERT_EQ(other->Attempts.size(), 1u);
    EXPECT_EQ(other->Attempts[0].StartedMs, T0 + 1);
}

TEST_P(MessageStore, LeaseHoldsUntilItRunsOutThenPassesOnWithTheParts)
{
    const int64_t id = Store->Enqueue({Message("+79020000001", "long")}, T0)[0];
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0)));
    TPartRecord part{id, 1, 2, 42, TPartState::Submitted, 1, "+CMGS: 7", T0 + 5, 7, std::nullopt, std::nullopt};
    ASSERT_TRUE(Store->RecordPart(part, "a").Held);
    // The same record now stands for part 2, caught while being written, when the phone has not
    // yet given it a reference.
    part.PartNo = 2;
    part.State = TPartState::Writing;
    part.PhoneRef.reset();
    ASSERT_TRUE(Store->RecordPart(part, "a").Held);
    // The last millisecond of the lease, T0 + 59'999, still belongs to "a".
    EXPECT_FALSE(Store->Claim(ClaimBy("b", {"7"}, T0 + Lease - 1)));

    // "a" died: after its lease "b" takes the message with what "a" recorded.
    const auto resumed = Store->Claim(ClaimBy("b", {"7"}, T0 + Lease + 1));
    // Recording a part at T0 + 5 did not prolong the lease: counted from there it would have run
    // to T0 + 60'005, and this claim at T0 + 60'001 would have failed.
    ASSERT_TRUE(resumed);
    ASSERT_EQ(resumed->Parts.size(), 2u);
    EXPECT_EQ(resumed->Parts[0].State, TPartState::Submitted);
    EXPECT_EQ(resumed->Parts[1].State, TPartState::Writing);
    EXPECT_EQ(resumed->Parts[0].PhoneRef, 7);
    EXPECT_EQ(resumed->Parts[1].PhoneRef, std::nullopt);
    // The message was queued without a reference. It took this one from the parts "a" recorded, so
    // "b" can go on with the same.
    EXPECT_EQ(resumed->Message.Reference, 42);
    EXPECT_EQ(resumed->Message.Attempts, 2);
    // A claimer that comes back late must not write over the work of the new one: its part and its
    // outcome are both turned down, though the message is still being sent.
    EXPECT_FALSE(Store->RecordPart(part, "a").Held);
    EXPECT_FALSE(Store->EndAttempt({id, "a", TMessageState::Sent, T0 + Lease + 2, 0, "", {}, 0}).Held);
    EXPECT_TRUE(Store->MarkResumed(id, "b"));
    EXPECT_TRUE(Store->EndAttempt({id, "b", TMessageState::Sent, T0 + Lease + 3, 0, "", {}, 0}).Held);
    const auto done = Store->Find(id);
    EXPECT_EQ(done->Message.State, TMessageState::Sent);
    EXPECT_TRUE(done->Message.Resumed);
    // The last attempt is the one "b" made; the end time goes there.
    EXPECT_EQ(done->Attempts.back().EndedMs, T0 + Lease + 3);
}

TEST_P(MessageStore, AClaimerTakesBackOnlyItsOwnLeasesWithTheirParts)
{
    const auto ids = Store->Enqueue({Message("+79020000001", "mine"), Message("+79020000002", "theirs")}, T0);
    // With equal priority the older message goes first, so gw/1 gets ids[0] and gw/2 is left with
    // ids[1].
    ASSERT_TRUE(Store->Claim(ClaimBy("gw/1", {"7"}, T0)));
    ASSERT_TRUE(Store->Claim(ClaimBy("gw/2", {"7"}, T0)));
    ASSERT_TRUE(Store->RecordPart({ids[0], 1, 2, 42, TPartState::Submitted, 1, "7", T0 + 1, 7, std::nullopt, std::nullopt}, "gw/1").Held);
    // Gives the lease back long before it would run out, so the claim at T0 + 3 succeeds because
    // of the release, not of time. A second release finds nothing and returns 0.
    EXPECT_EQ(Store->ReleaseLeases("gw/1", T0 + 2), 1);
    EXPECT_EQ(Store->ReleaseLeases("gw/1", T0 + 2), 0);
    const auto back = Store->Claim(ClaimBy("gw/1", {"7"}, T0 + 3));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Message.Id, ids[0]);
    EXPECT_EQ(back->Message.Reference, 42);
    ASSERT_EQ(back->Attempts.size(), 2u);
    // The release ends the open attempt at its own time with this error, and the new claim opens a
    // second one that has no end yet.
    EXPECT_EQ(back->Attempts[0].Error, "interrupted");
    EXPECT_EQ(back->Attempts[0].EndedMs, T0 + 2);
    EXPECT_FALSE(back->Attempts[1].EndedMs);
    // The release went by the claimer's full name: the lease of gw/2 is untouched.
    EXPECT_EQ(Store->Find(ids[1])->Message.State, TMessageState::Sending);
}

TEST_P(MessageStore, RetryWaitsForItsTimeAndRefusedStatesAreKept)
{
    const int64_t id = Store->Enqueue({Message("+79020000001", "x")}, T0)[0];
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0)));
    // Delivered is not a state an attempt may end in. The refusal leaves the lease in place, as
    // the next call with the same claimer shows.
    EXPECT_FALSE(Store->EndAttempt({id, "a", TMessageState::Delivered, T0, 0, "", {}, 0}).Held);
    // Ending in Queued is how a retry is asked for; the fifth value is the moment from which the
    // message may be claimed again.
    ASSERT_TRUE(Store->EndAttempt({id, "a", TMessageState::Queued, T0 + 1, T0 + 30'000, "No link", {}, 0}).Held);
    // The bound is included: T0 + 29'999 is too early, T0 + 30'000 is not.
    EXPECT_FALSE(Store->Claim(ClaimBy("a", {"7"}, T0 + 29'999)));
    const auto again = Store->Claim(ClaimBy("a", {"7"}, T0 + 30'000));
    ASSERT_TRUE(again);
    // The error stays on the message through the new claim, so the next try can still tell why the
    // last one failed.
    EXPECT_EQ(again->Message.LastError, "No link");
    ASSERT_EQ(again->Attempts.size(), 2u);
    EXPECT_EQ(again->Attempts[0].Error, "No link");
}

TEST_P(MessageStore, OverdueQueuedMessagesExpireAndAreNeverClaimed)
{
    TNewMessage brief = Message("+79020000001", "brief");
    // The message is overdue at this very millisecond, not after it: the claim at T0 + 1000
    // already passes it by.
    brief.ValidUntilMs = T0 + 1000;
    const auto ids = Store->Enqueue({brief, Message("+79020000002", "lasting")}, T0);
    const auto claimed = Store->Claim(ClaimBy("a", {"7"}, T0 + 1000));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->Message.Id, ids[1]);
    // The claim skipped the message without changing it, so it is still there to be expired and
    // counted.
    EXPECT_EQ(Store->ExpireOverdue(T0 + 1000), 1);
    EXPECT_EQ(Store->Find(ids[0])->Message.State, TMessageState::Expired);
    // An expired message is not counted twice, and one without a validity does not expire.
    EXPECT_EQ(Store->ExpireOverdue(T0 + 2000), 0);
}

TEST_P(MessageStore, ListFiltersByStateAndNumberNewestFirstInPages)
{
    std::vector<TNewMessage> batch;
    // Odd indexes go to the first number and even ones to the second, so the first number has
    // messages 1 and 3 and the second 0, 2 and 4.
    for (int i = 0; i < 5; ++i)
        batch.push_back(Message(i % 2 ? "+79020000001" : "+79020000002", std::to_string(i)));
    const auto ids = Store->Enqueue(batch, T0);
    // Takes ids[0], the oldest, which leaves both messages of the first number queued for the last
    // check.
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0)));

    const auto page1 = Store->List({std::nullopt, "", 2, std::nullopt, std::nullopt, {}, {}});
    ASSERT_EQ(page1.size(), 2u);
    EXPECT_EQ(page1[0].Id, ids[4]);
    // Pages go by id, not by offset: page 1 ended at ids[3], so this one holds ids[2] and ids[1],
    // and messages added meanwhile would not shift it.
    const auto page2 = Store->List({std::nullopt, "", 2, page1.back().Id, std::nullopt, {}, {}});
    ASSERT_EQ(page2.size(), 2u);
    EXPECT_EQ(page2[0].Id, ids[2]);
    // Back newer from page 2: the nearest ids above its newest, still newest first.
    const auto back = Store->List({std::nullopt, "", 2, std::nullopt, page2[0].Id, {}, {}});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].Id, ids[4]);
    EXPECT_EQ(back[1].Id, ids[3]);
    EXPECT_EQ(Store->List({std::nullopt, "", 1, std::nullopt, ids[0], {}, {}})[0].Id, ids[1]) << "the nearest, not the newest";
    EXPECT_EQ(Store->List({TMessageState::Sending, "", 50, std::nullopt, std::nullopt, {}, {}}).size(), 1u);
    EXPECT_EQ(Store->List({TMessageState::Queued, "+79020000001", 50, std::nullopt, std::nullopt, {}, {}}).size(), 2u);
}

TEST_P(MessageStore, QueuedForCountsOnlyQueuedOutgoingMessagesThePrefixesCover)
{
    Store->Enqueue({Message("+79020000001", "claimed")}, T0);
    Store->Enqueue({Message("+79020000002", "oldest queued")}, T0 + 10);
    Store->Enqueue({Message("79100000003", "other prefix, no plus")}, T0 + 20);
    Store->Enqueue({Message("+27902000004", "prefix inside")}, T0 + 30);
    Store->Enqueue({Message("+79020000005", "newest")}, T0 + 40);
    // Takes the oldest covered message out of the queue, so the oldest queued one is now that of
    // T0 + 10.
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7902"}, T0 + 50)));
    // A received message whose number the prefix covers; it must stay out of the counts.
    TFinishedMessage received;
    received.Outgoing = false;
    received.Number = "+79020000006";
    received.State = TMessageState::Received;
    Store->Record(received, T0 + 60);

    // A prefix must stand at the start of the number, after a plus if there is one: 7902 covers
    // two queued messages, while the number that merely contains it is not counted. With a count
    // of 0 there is no oldest time, rather than a zero.
    struct TCase {
        const char* Name;
        std::vector<std::string> Prefixes;
        int64_t Count;
        std::optional<int64_t> Oldest;
    } cases[] = {
        {"one prefix", {"7902"}, 2, T0 + 10},
        {"two prefixes", {"7910", "7902"}, 3, T0 + 10},
        {"a number without a plus", {"791"}, 1, T0 + 20},
        {"nothing covered", {"8"}, 0, std::nullopt},
        {"no prefix", {}, 0, std::nullopt},
    };
    for (const TCase& row : cases) {
        const TQueueSummary summary = Store->QueuedFor(row.Prefixes);
        EXPECT_EQ(summary.Count, row.Count) << row.Name;
        EXPECT_EQ(summary.OldestCreatedMs, row.Oldest) << row.Name;
    }
}

TEST_P(MessageStore, ClientReferenceQueuesOncePerToken)
{
    TNewMessage first = Message("+79020000001", "once");
    first.Token = "shop";
    first.ClientRef = "order-1";
    // The copy keeps the client reference and changes the token, so only the pair of both can tell
    // the two apart.
    TNewMessage other = first;
    other.Token = "billing";
    // The result has one entry for each message submitted, in the same order, with the repeated
    // one pointing at the first one's id.
    const auto made = Store->Submit({first, first, other, Message("+79020000002", "no ref")}, T0);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_FALSE(made[0].Existing);
    EXPECT_TRUE(made[1].Existing) << "the same reference later in one batch";
    EXPECT_EQ(made[1].Id, made[0].Id);
    EXPECT_FALSE(made[2].Existing) << "references are per token";
    EXPECT_FALSE(made[3].Existing);
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0)));
    // The reference still counts after the message has left the queue, and the answer carries its
    // state of now, so a caller may repeat a submit without sending twice.
    const auto again = Store->Submit({first}, T0 + 1);
    EXPECT_TRUE(again[0].Existing);
    EXPECT_EQ(again[0].Id, made[0].Id);
    EXPECT_EQ(again[0].State, TMessageState::Sending);
    EXPECT_EQ(Store->Find(made[0].Id)->Message.ClientRef, "order-1");
    // Five messages were submitted in two calls, and three were stored.
    EXPECT_EQ(Store->List({}).size(), 3u);
}

TEST_P(MessageStore, CancelTakesOnlyQueuedOutgoingMessages)
{
    const auto ids = Store->Enqueue({Message("+79020000001", "claimed"), Message("+79020000002", "waiting")}, T0);
    const int64_t received = Store->Record({false, "+79101199508", "in", TMessageState::Received, 1, 1, "", {}}, T0);
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0)));
    // A claimed message may already be on its way, so it can no longer be cancelled.
    EXPECT_EQ(Store->Cancel(ids[0], T0 + 5), TCancelOutcome::NotQueued);
    EXPECT_EQ(Store->Cancel(ids[1], T0 + 5), TCancelOutcome::Cancelled);
    EXPECT_EQ(Store->Cancel(ids[1], T0 + 6), TCancelOutcome::NotQueued);
    // A received message is answered like an unknown id, not as one that has left the queue.
    EXPECT_EQ(Store->Cancel(received, T0 + 6), TCancelOutcome::NotFound);
    EXPECT_EQ(Store->Cancel(ids[1] + 100, T0 + 6), TCancelOutcome::NotFound);
    EXPECT_EQ(Store->Find(ids[1])->Message.State, TMessageState::Cancelled);
    // Still the time of the first cancel: the refused one at T0 + 6 wrote nothing.
    EXPECT_EQ(Store->Find(ids[1])->Message.UpdatedMs, T0 + 5);
}

TEST_P(MessageStore, StatisticsCountByDirectionRouteAndStateWithTheOldestQueued)
{
    EXPECT_FALSE(Store->Statistics().OldestQueuedMs);
    Store->Enqueue({Message("+79020000001", "a")}, T0);
    Store->Enqueue({Message("+79020000002", "b"), Message("+79020000003", "c")}, T0 + 10);
    Store->Record({false, "+79101199508", "in", TMessageState::Received, 2, 1, "", {}}, T0);
    // The claim takes the message of T0, which moves the oldest queued time on to T0 + 10.
    ASSERT_TRUE(Store->Claim(ClaimBy("a", {"7"}, T0 + 20)));
    const TStoreStatistics stats = Store->Statistics();
    EXPECT_EQ(stats.OldestQueuedMs, T0 + 10);
    // Gathered in a map, so the order in which the counts come does not matter.
    std::map<std::tuple<bool, int, TMessageState>, int64_t> counts;
    for (const TMessageCount& c : stats.Counts)
        counts[{c.Outgoing, c.Route, c.State}] = c.Count;
    // Queued messages stand under route 0, and the claim puts its own route on the message.
    // Comparing whole maps also shows that no further group is returned.
    const std::map<std::tuple<bool, int, TMessageState>, int64_t> wanted{
        {{true, 0, TMessageState::Queued}, 2}, {{true, 1, TMessageState::Sending}, 1}, {{false, 2, TMessageState::Received}, 1}};
    EXPECT_EQ(counts, wanted);
}

TEST_P(MessageStore, ListKeepsToOneDirectionAndASinceMoment)
{
    const int64_t old = Store->Enqueue({Message("+79020000001", "old")}, T0)[0];
    const int64_t fresh = Store->Enqueue({Message("+79020000001", "fresh")}, T0 + 100)[0];
    // Newer than the since moment used below, so only its direction keeps it out.
    Store->Record({false, "+79020000001", "in", TMessageState::Received, 1, 1, "", {}}, T0 + 200);
    TMessageFilter filter;
    filter.Outgoing = true;
    EXPECT_EQ(Store->List(filter).size(), 2u);
    // Equal to the creation time of the fresh message, so the bound must be included for it to be
    // listed.
    filter.SinceMs = T0 + 100;
    const auto listed = Store->List(filter);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Id, fresh);
    EXPECT_NE(listed[0].Id, old);
}

TEST(SqliteStoreFile, NewerSchemaIsRefusedAndLeftAsItIs)
{
    TTempDir dir;
    // Creates the file at the current version and closes it at once, before its version is altered
    // from outside.
    OpenMessageStore(dir.Path).reset();
    Poke(dir.Path + "qarn.db", "PRAGMA user_version = 99");
    try {
        OpenMessageStore(dir.Path);
        FAIL() << "opened";
    } catch (const EStoreError& error) {
        // The whole text is compared: it has to give the path and both versions, so a change of
        // wording must be made here too.
        EXPECT_EQ(std::string(error.what()), "Message store " + dir.Path +
                                                 "qarn.db has schema version 99, newer than the " +
                                                 std::to_string(SqliteSchemaVersion()) +
                                                 " this program knows: run a newer program");
    }
}

// The older file is made by taking a current one back. Indexes and triggers are dropped before
// columns, since SQLite refuses to drop a column that an index still uses.
TEST(SqliteStoreFile, AFileOfTheFirstVersionGainsTheCentreTimeAndKeepsItsRows)
{
    TTempDir dir;
    int64_t id = 0;
    {
        // The scope closes the store before the raw connection changes the schema under it.
        auto store = OpenMessageStore(dir.Path);
        id = store->Record({false, "+79101199508", "old", TMessageState::Received, 1, 1, "", std::nullopt}, T0);
    }
    // Version 1 as it shipped: no centre column, nor what later versions added.
    Poke(dir.Path + "qarn.db", "DROP TABLE route_beats; DROP INDEX parts_by_phone_ref; "
                               "ALTER TABLE parts DROP COLUMN reports_asked; ALTER TABLE parts DROP COLUMN report_id; "
                               "ALTER TABLE parts DROP COLUMN delivery; DROP TABLE reports; "
                               "ALTER TABLE parts DROP COLUMN phone_ref; "
                               "DROP TRIGGER messages_made; DROP TRIGGER messages_state_changed; DROP TABLE events; "
                               "DROP TABLE received_parts; DROP INDEX messages_by_direction; "
                               "ALTER TABLE messages DROP COLUMN complete; "
                               "DROP INDEX messages_by_client_ref; ALTER TABLE messages DROP COLUMN client_ref; "
                               "ALTER TABLE messages DROP COLUMN token_name; "
                               "ALTER TABLE messages DROP COLUMN centre_ms; PRAGMA user_version = 1");
    // Opening is what migrates the file; no separate call is needed.
    auto store = OpenMessageStore(dir.Path);
    const auto old = store->Find(id);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->Message.Text, "old");
    EXPECT_EQ(old->Message.CreatedMs, T0);
    // The column is added without a value for old rows, so the time reads as unknown and not as 0.
    EXPECT_FALSE(old->Message.CentreMs);
    const int64_t next = store->Record({false, "+79101199508", "new", TMessageState::Received, 1, 1, "", T0 - 5}, T0);
    EXPECT_EQ(store->Find(next)->Message.CentreMs, T0 - 5);
}

// The rows of a raw query on the file, each row's columns joined by '|'.
std::vector<std::string> Rows(const std::string& Path, const char* Sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    // The callback captures nothing, as it must to pass for a C function pointer; the vector
    // reaches it as the untyped first argument instead.
    sqlite3_exec(
        db, Sql,
        [](void* Out, int Columns, char** Values, char**) {
            std::string row;
            // SQLite hands over a null pointer for NULL, and making a string from that would be
            // undefined behaviour. The bar goes before each column but the first.
            for (int c = 0; c < Columns; ++c)
                row += std::string(c ? "|" : "") + (Values[c] ? Values[c] : "NULL");
            static_cast<std::vector<std::string>*>(Out)->push_back(row);
            // Anything other than 0 would stop the query after this row.
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

// Event 2 is deleted to leave a gap: if the migration numbered the rows anew, event 3 would become
// 2 and the comparison with the rows from before would fail.
TEST(SqliteStoreFile, EventsOfVersionSevenKeepTheirIdsAndDeliveriesWithoutTheUniqueIndex)
{
    TTempDir dir;
    const std::string path = dir.Path + "qarn.db";
    {
        auto store = OpenMessageStore(dir.Path);
        for (const char* text : {"one", "two", "three"})
            store->Record({false, "+79101199508", text, TMessageState::Received, 1, 1, "", std::nullopt}, T0);
    }
    // Version 7 kept a unique index on the delivery id and counted ids in sqlite_sequence.
    Poke(path, "DELETE FROM events WHERE id = 2; CREATE UNIQUE INDEX events_delivery ON events (delivery); "
               "INSERT INTO sqlite_sequence (name, seq) VALUES ('events', 3); PRAGMA user_version = 7");
    const std::vector<std::string> before = Rows(path, "SELECT * FROM events ORDER BY id");
    // Makes sure there is something to compare, since two empty lists would be equal as well.
    ASSERT_EQ(before.size(), 2u);
    auto store = OpenMessageStore(dir.Path);
    EXPECT_EQ(Rows(path, "SELECT * FROM events ORDER BY id"), before);
    EXPECT_EQ(Rows(path, "SELECT name FROM sqlite_master WHERE tbl_name = 'events' AND type = 'index' ORDER BY name"),
              (std::vector<std::string>{"events_by_message", "events_for_command", "events_undelivered"}));
    // The events table no longer counts its ids there, so the leftover row has to go with the
    // migration.
    EXPECT_TRUE(Rows(path, "SELECT seq FROM sqlite_sequence WHERE name = 'events'").empty());
    // The triggers came back: a new message still announces itself, after the newest event.
    store->Record({false, "+79101199508", "four", TMessageState::Received, 1, 1, "", std::nullopt}, T0);
    EXPECT_EQ(Rows(path, "SELECT id, length(delivery), kind FROM events WHERE id > 3"),
              (std::vector<std::string>{"4|32|message.received"}));
}

// Two sent messages, one that asked for a report and one that did not, are taken back to the older
// schema, so the migration has to work out the new marker for each part from its message.
TEST(SqliteStoreFile, PartsAndAttemptsOfVersionEightKeepTheirRowsAndLearnWhoAskedForReports)
{
    TTempDir dir;
    const std::string path = dir.Path + "qarn.db";
    std::vector<int64_t> ids;
    {
        auto store = OpenMessageStore(dir.Path);
        for (const bool report : {true, false}) {
            TNewMessage m = Message("+79021234567", "text");
            m.Report = report;
            const int64_t id = store->Enqueue({m}, T0)[0];
            // The message of the first round is Sent by the second, so each claim finds just the
            // one queued a line before.
            ASSERT_TRUE(store->Claim(ClaimBy("gw/1", {"7"}, T0)));
            // Different references, so the report at the end can belong to only one of the two
            // parts.
            const int ref = report ? 41 : 42;
            ASSERT_TRUE(store->RecordPart({id, 1, 1, 9, TPartState::Submitted, 1, "", T0 + 1, ref, {}, {}}, "gw/1").Held);
            ASSERT_TRUE(store->EndAttempt({id, "gw/1", TMessageState::Sent, T0 + 2, 0, "", {}, 0}).Held);
            ids.push_back(id);
        }
    }
    // Version 8: parts and attempts with row ids, no marker, every part in the report index.
    Poke(path, "DROP INDEX parts_by_phone_ref; ALTER TABLE parts DROP COLUMN reports_asked; "
               "CREATE INDEX parts_by_phone_ref ON parts (route, phone_ref, updated_ms); PRAGMA user_version = 8");
    // Names its columns, because the migration adds one and a star would then differ before and
    // after. The attempts keep their columns, so a star will do for them.
    const char* parts = "SELECT message_id, part_no, part_count, reference, state, route, phone_reply, updated_ms, "
                        "phone_ref, delivery, report_id FROM parts ORDER BY message_id";
    const std::vector<std::string> partsBefore = Rows(path, parts);
    const std::vector<std::string> attemptsBefore = Rows(path, "SELECT * FROM attempts ORDER BY message_id");
    ASSERT_EQ(partsBefore.size(), 2u);
    auto store = OpenMessageStore(dir.Path);
    EXPECT_EQ(Rows(path, parts), partsBefore);
    EXPECT_EQ(Rows(path, "SELECT * FROM attempts ORDER BY message_id"), attemptsBefore);
    EXPECT_EQ(Rows(path, "SELECT reports_asked FROM parts ORDER BY message_id"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(Rows(path, "SELECT name, wr FROM pragma_table_list WHERE name IN ('parts', 'attempts') ORDER BY name"),
              (std::vector<std::string>{"attempts|1", "parts|1"}));
    // A report still finds the migrated part of the message that asked for one.
    TReportRecord report;
    // Route, reference and recipient are those of the first message's part, and the report comes 9
    // ms after that part was recorded.
    report.Route = 1;
    report.Reference = 41;
    report.Recipient = "+79021234567";
    report.ReceivedMs = T0 + 10;
    EXPECT_EQ(store->RecordReport(report, 3'600'000).Report.MessageId, ids[0]);
}

TEST(SqliteStoreFile, UnopenableFileNamesItsPathAndTheReason)
{
    TTempDir dir;
    try {
        // The directory does not exist and the store does not make it, so the open has to fail.
        OpenMessageStore(dir.Path + "missing/");
        FAIL() << "opened";
    } catch (const EStoreError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find(dir.Path + "missing/qarn.db"), std::string::npos) << text;
        // The system's own reason must reach the text, not only SQLite's general one.
        EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;
    }
}

TEST(SqliteStoreFile, TwoConnectionsShareOneFile)
{
    TTempDir dir;
    auto writer = OpenMessageStore(dir.Path);
    auto reader = OpenMessageStore(dir.Path);
    const int64_t id = writer->Enqueue({Message("+79020000001", "shared")}, T0)[0];
    // The second connection claims what the first has just queued, and the first then respects
    // that lease: both go by the file and not by a state of their own.
    ASSERT_TRUE(reader->Claim(ClaimBy("r", {"7"}, T0)));
    EXPECT_FALSE(writer->Claim(ClaimBy("w", {"7"}, T0)));
    EXPECT_EQ(writer->Find(id)->Message.State, TMessageState::Sending);
}

} // namespace

// A finished send keeps its outcome on every part and one ended attempt; a received message
// keeps its sender and was created at the centre's time, and neither is ever claimed.
TEST_P(MessageStore, RecordedMessagesKeepTheirOutcomeAndAreNeverClaimed)
{
    // Records a send that is already over, with route 3, two parts and their error; it passes
    // through neither queue nor claim.
    const int64_t failed = Store->Record({true, "+79021234567", "two parts", TMessageState::Failed, 3, 2,
                                          "+CMS ERROR: 38", std::nullopt}, 1000);
    const int64_t received = Store->Record({false, "+79101199508", "Приве \U0001F600", TMessageState::Received, 1, 1,
                                            "", 1109157525000}, 2000);
    const std::optional<TMessageDetail> f = Store->Find(failed);
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->Message.State, TMessageState::Failed);
    EXPECT_EQ(f->Message.Route, 3);
    EXPECT_EQ(f->Message.LastError, "+CMS ERROR: 38");
    ASSERT_EQ(f->Parts.size(), 2u);
    // The last of the two parts is looked at: the failure of the message is written to its parts,
    // not to the first alone.
    EXPECT_EQ(f->Parts[1].State, TPartState::Refused);
    ASSERT_EQ(f->Attempts.size(), 1u);
    // The attempt ends at the moment passed to Record.
    EXPECT_EQ(f->Attempts[0].EndedMs, 1000);
    const std::optional<TMessageDetail> r = Store->Find(received);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->Message.Outgoing);
    EXPECT_EQ(r->Message.Text, "Приве \U0001F600");
    EXPECT_EQ(r->Message.CreatedMs, 2000) << "the moment recorded";
    EXPECT_EQ(r->Message.CentreMs, 1109157525000);
    EXPECT_FALSE(f->Message.CentreMs);
    EXPECT_EQ(r->Message.UpdatedMs, 2000);
    EXPECT_TRUE(r->Parts.empty());
    // The prefix covers both numbers, so it is their states that keep them from being claimed.
    EXPECT_FALSE(Store->Claim({"d1", 1, {"7"}, 5000, 1000}).has_value());
}
