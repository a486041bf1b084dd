// Group commit on a real SQLite file, from concurrent callers: they share commits, each keeps or
// loses only its own work, and a transaction that fails fails exactly the callers of its group.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <latch>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store/CommitQueue.h"
#include "store/MessageStore.h"
#include "tests/support/SqliteTransactionControl.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int Callers = 12;
constexpr int CallsEach = 25;
constexpr int Works = Callers * CallsEach;

using TCall = std::pair<int, int>; // caller, its call

// The raw control, counting the works of each transaction, failing one Begin or Commit on demand.
class TTestControl : public TSqliteTransactionControl {
public:
    enum class TStep { Begin, Commit };

    explicit TTestControl(const std::string& Path) : TSqliteTransactionControl(Path)
    {
        Exec("CREATE TABLE t (caller INTEGER NOT NULL, call INTEGER NOT NULL, seq INTEGER NOT NULL UNIQUE)");
    }

    // The Nth (from 1) run of Step throws instead of reaching the database.
    void FailOnce(TStep Step, int Nth)
    {
        FailStep = Step;
        FailCountdown = Nth;
    }

    void Begin() override
    {
        MaybeFail(TStep::Begin);
        TSqliteTransactionControl::Begin();
        WorksNow = 0;
    }
    void Commit() override
    {
        MaybeFail(TStep::Commit);
        TSqliteTransactionControl::Commit();
        MostWorks = std::max(MostWorks, WorksNow);
    }
    // A row for Call, numbered after the rows the transaction already sees (the UNIQUE seq
    // refuses a work that misses an earlier one's row).
    void Insert(TCall Call)
    {
        ++WorksNow;
        Exec("INSERT INTO t SELECT " + std::to_string(Call.first) + ", " + std::to_string(Call.second) +
             ", COUNT(*) + 1 FROM t");
    }

    int WorksNow = 0;  // in the open transaction
    int MostWorks = 0; // in a committed transaction
    // The works of the transaction whose step failed.
    std::optional<int> FailedWorks;

private:
    void MaybeFail(TStep Step)
    {
        if (Step != FailStep || --FailCountdown != 0)
            return;
        FailedWorks = Step == TStep::Begin ? 0 : WorksNow;
        throw EStoreError("disk said no");
    }

    TStep FailStep = TStep::Begin;
    int FailCountdown = 0;
};

// Call(caller, call) from Threads threads started together, CallsEach calls each.
void RunConcurrently(const std::function<void(TCall)>& Call, int Threads = Callers)
{
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int c = 0; c < Threads; ++c)
        threads.emplace_back([&, c] {
            start.arrive_and_wait();
            for (int n = 0; n < CallsEach; ++n)
                Call({c, n});
        });
    for (std::thread& thread : threads)
        thread.join();
}

// The rows of Path as a new connection finds them; their seq must run 1, 2, 3... with no gap.
std::set<TCall> RowsAfterReopen(const std::string& Path)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT caller, call, seq FROM t ORDER BY seq", -1, &query, nullptr), SQLITE_OK);
    std::set<TCall> rows;
    while (sqlite3_step(query) == SQLITE_ROW) {
        rows.insert({sqlite3_column_int(query, 0), sqlite3_column_int(query, 1)});
        EXPECT_EQ(sqlite3_column_int(query, 2), static_cast<int>(rows.size()));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows;
}

std::set<TCall> AllCalls(int Threads = Callers)
{
    std::set<TCall> calls;
    for (int c = 0; c < Threads; ++c)
        for (int n = 0; n < CallsEach; ++n)
            calls.insert({c, n});
    return calls;
}

TEST(CommitQueueTest, CallersShareBoundedCommitsAndEveryRowLasts)
{
    for (const size_t maxWorks : {TCommitQueue::DefaultMaxWorks, size_t{3}}) {
        SCOPED_TRACE("at most " + std::to_string(maxWorks) + " works a transaction");
        TTempDir dir;
        {
            TTestControl control(dir.Path + "queue.db");
            TCommitQueue queue(control, maxWorks);
            RunConcurrently([&](TCall Call) {
                queue.Run([&] {
                    control.Insert(Call);
                    return true;
                });
            });
            EXPECT_LT(control.Commits, Works);
            EXPECT_GT(control.MostWorks, 1);
            EXPECT_LE(control.MostWorks, static_cast<int>(maxWorks));
        }
        EXPECT_EQ(RowsAfterReopen(dir.Path + "queue.db"), AllCalls());
    }
}

struct TWorkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string NameOf(TCall Call) { return std::to_string(Call.first) + "/" + std::to_string(Call.second); }

// What a call's work does: 0 keeps its row, 1 declines it, 2 throws.
int KindOf(TCall Call) { return (Call.first + Call.second) % 3; }

std::set<TCall> CallsOfKind(int Threads, int Kind)
{
    std::set<TCall> calls;
    for (const TCall& call : AllCalls(Threads))
        if (KindOf(call) == Kind)
            calls.insert(call);
    return calls;
}

// One caller's works go alone into their transactions, which need no savepoint; many callers'
// share transactions and savepoints.
TEST(CommitQueueTest, DeclinedAndThrowingWorksLoseOnlyTheirOwnChanges)
{
    for (const int threads : {1, Callers}) {
        SCOPED_TRACE(std::to_string(threads) + " callers");
        TTempDir dir;
        std::mutex lock;
        std::set<TCall> kept, declined, thrown;
        {
            TTestControl control(dir.Path + "queue.db");
            TCommitQueue queue(control);
            RunConcurrently(
                [&](TCall Call) {
                    const int kind = KindOf(Call);
                    try {
                        queue.Run([&] {
                            control.Insert(Call);
                            if (kind == 2)
                                throw TWorkError(NameOf(Call));
                            return kind == 0;
                        });
                        std::lock_guard hold(lock);
                        (kind == 0 ? kept : declined).insert(Call);
                    } catch (const TWorkError& Error) {
                        EXPECT_EQ(Error.what(), NameOf(Call)); // its own exception, not a neighbour's
                        std::lock_guard hold(lock);
                        thrown.insert(Call);
                    }
                },
                threads);
            if (threads > 1) {
                EXPECT_LT(control.Commits, threads * CallsEach);
            }
        }
        EXPECT_EQ(kept, CallsOfKind(threads, 0));
        EXPECT_EQ(declined, CallsOfKind(threads, 1));
        EXPECT_EQ(thrown, CallsOfKind(threads, 2));
        EXPECT_EQ(RowsAfterReopen(dir.Path + "queue.db"), kept);
    }
}

TEST(CommitQueueTest, FailedTransactionFailsEveryCallerOfItsGroupAndTheNextStartsClean)
{
    for (const auto step : {TTestControl::TStep::Begin, TTestControl::TStep::Commit}) {
        SCOPED_TRACE(step == TTestControl::TStep::Begin ? "Begin fails" : "Commit fails");
        TTempDir dir;
        std::mutex lock;
        std::set<TCall> failed, ran;
        std::optional<int> failedWorks;
        {
            TTestControl control(dir.Path + "queue.db");
            control.FailOnce(step, 3);
            TCommitQueue queue(control);
            RunConcurrently([&](TCall Call) {
                try {
                    queue.Run([&] {
                        control.Insert(Call);
                        std::lock_guard hold(lock);
                        ran.insert(Call);
                        return true;
                    });
                } catch (const EStoreError& Error) {
                    EXPECT_STREQ(Error.what(), "disk said no");
                    std::lock_guard hold(lock);
                    failed.insert(Call);
                }
            });
            failedWorks = control.FailedWorks;
        }
        ASSERT_TRUE(failedWorks);
        EXPECT_GE(failed.size(), 1u);
        if (step == TTestControl::TStep::Commit)
            EXPECT_EQ(failed.size(), static_cast<size_t>(*failedWorks));
        else
            for (const TCall& call : failed)
                EXPECT_FALSE(ran.contains(call)) << NameOf(call);
        std::set<TCall> committed = AllCalls();
        for (const TCall& call : failed)
            committed.erase(call);
        EXPECT_EQ(RowsAfterReopen(dir.Path + "queue.db"), committed);
    }
}

} // namespace
