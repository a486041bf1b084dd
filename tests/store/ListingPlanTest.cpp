// Every listing the API and the messages page make goes by an index in id order, as each
// database plans it: the statement of each filter shape, explained.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "store/MessageListing.h"
#include "store/postgres/PostgresSession.h"
#include "store/sqlite/SqliteSession.h"
#include "tests/store/StoreBackends.h"

namespace {

TMessageFilter Filter(std::optional<bool> Outgoing, std::optional<TMessageState> State, std::string Number,
                      bool Since, bool Before, bool After = false)
{
    TMessageFilter f;
    f.Outgoing = Outgoing;
    f.State = State;
    f.Number = std::move(Number);
    if (Since)
        f.SinceMs = 1'700'000'000'000;
    if (Before)
        f.BeforeId = 5000;
    if (After)
        f.AfterId = 5000;
    return f;
}

class ListingPlan : public TStoreBackendTest {
protected:
    void SetUp() override
    {
        TStoreBackendTest::SetUp();
        if (IsSkipped())
            return;
        if (GetParam() == TStoreBackend::Sqlite) {
            Session = std::make_unique<TSqliteSession>(Dir.Path + MessageStoreFileName);
        } else {
            Session = std::make_unique<TPostgresSession>(Url);
            // An empty table is read whole, or sorted, most cheaply: with neither, only a
            // statement that has no index to go by in its order reads it whole or sorts it.
            for (const char* off : {"enable_seqscan", "enable_bitmapscan", "enable_sort"})
                Session->Prepare(std::string("SET ") + off + " = off")->Run();
        }
    }

    // The plan of Statement, a line a step.
    std::string Plan(const TBoundStatement& Statement)
    {
        const bool sqlite = GetParam() == TStoreBackend::Sqlite;
        const auto rows = Session->Prepare((sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + Statement.Sql);
        Statement.BindTo(*rows);
        std::string plan;
        while (rows->Step())
            plan += rows->Text(sqlite ? 3 : 0) + "\n";
        return plan;
    }

    // Index in Plan, read in id order: no table read whole, no sort but the page's own.
    void ExpectIndexed(const std::string& Plan, const std::string& Index)
    {
        const bool sqlite = GetParam() == TStoreBackend::Sqlite;
        const std::string name = Index.empty() ? (sqlite ? "INTEGER PRIMARY KEY" : "_pkey") : Index;
        EXPECT_NE(Plan.find(name), std::string::npos) << Plan;
        std::istringstream lines(Plan);
        int sorts = 0;
        for (std::string line; std::getline(lines, line);) {
            if (sqlite) {
                EXPECT_TRUE(line.find("SCAN") == std::string::npos || line.find("SCAN page") != std::string::npos)
                    << Plan;
                sorts += line.find("TEMP B-TREE") != std::string::npos;
            } else {
                EXPECT_EQ(line.find("Seq Scan"), std::string::npos) << Plan;
                EXPECT_EQ(line.find("Bitmap"), std::string::npos) << Plan;
                sorts += line.find("Sort  (") != std::string::npos; // a step, not its key
            }
        }
        EXPECT_LE(sorts, 1) << Plan;
    }

    std::unique_ptr<TSqlSession> Session;
};

TEST_P(ListingPlan, EveryFilterOfTheApiAndTheMessagesPageGoesByAnIndex)
{
    const auto failed = std::optional(TMessageState::Failed);
    const auto queued = std::optional(TMessageState::Queued);
    const struct {
        TMessageFilter Filter;
        const char* Index; // empty for the ids themselves
    } cases[] = {
        // The API's list: outgoing, with state, to, since and a cursor in any mix.
        {Filter(true, {}, "", false, false), "messages_by_direction"},
        {Filter(true, {}, "", true, true), "messages_by_direction"},
        {Filter(true, failed, "", false, false), "messages_by_state_id"},
        {Filter(true, failed, "", true, true), "messages_by_state_id"},
        {Filter(true, {}, "+79990000000", false, false), "messages_by_number"},
        {Filter(true, queued, "+79990000000", true, true), "messages_by_number"},
        // The API's inbox.
        {Filter(false, {}, "", false, false), "messages_by_direction"},
        {Filter(false, {}, "", true, true), "messages_by_direction"},
        // The messages page: every message, a state, a number, older and newer pages.
        {Filter({}, {}, "", false, false), ""},
        {Filter({}, {}, "", false, true), ""},
        {Filter({}, {}, "", false, false, true), ""},
        {Filter({}, failed, "", false, true), "messages_by_state_id"},
        {Filter({}, {}, "+79990000000", false, false, true), "messages_by_number"},
        {Filter({}, failed, "+79990000000", false, true), "messages_by_number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(MessageListing(c.Filter).Sql);
        ExpectIndexed(Plan(MessageListing(c.Filter)), c.Index);
    }
}

TEST_P(ListingPlan, UnmatchedReportsGoByAnIndex)
{
    ExpectIndexed(Plan(UnmatchedReportListing("", 50)), "reports_unmatched_by_id");
    ExpectIndexed(Plan(UnmatchedReportListing("79990000000", 50)), "reports_unmatched_by_digits");
}

} // namespace

QARN_STORE_BACKENDS(ListingPlan);
