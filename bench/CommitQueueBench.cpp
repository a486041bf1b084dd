// Durable single-message writes from 50 concurrent callers, every commit on disk (SQLite: WAL,
// synchronous=FULL; PostgreSQL: a server of its own with fsync on): through the store's Submit,
// whose calls share commits, and through a commit queue on a raw connection, an INSERT a work,
// whose argument is the queue's bound on works a transaction. items/s is writes per second
// (the queue's goals: 20,000 on SQLite, 10,000 on PostgreSQL); works/commit the mean group.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "store/CommitQueue.h"
#include "store/open/OpenStore.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/SqliteTransactionControl.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int Callers = 50;
constexpr int CallsEach = 20;

const TNewMessage Hello{"+79021234567", "Hello from the queue", 0, false, {}, "", ""};

// One server for the whole run, syncing its commits; each benchmark takes a database of its own.
TPostgresServer& Server()
{
    static TPostgresServer server(TPostgresServer::TSync::On);
    return server;
}

// A new database's URL, for each run of a benchmark; empty, the benchmark skipped, when there is
// no server.
std::string NewDatabase(benchmark::State& State)
{
    if (!Server().SkipReason().empty()) {
        State.SkipWithError(("no PostgreSQL server: " + Server().SkipReason()).c_str());
        return {};
    }
    static int made = 0;
    return Server().NewDatabase("bench" + std::to_string(++made));
}

// Each iteration, Callers threads started together make CallsEach calls each.
void RunConcurrently(benchmark::State& State, const std::function<void()>& Call)
{
    for (auto _ : State) {
        std::latch start(Callers);
        std::vector<std::thread> threads;
        for (int c = 0; c < Callers; ++c)
            threads.emplace_back([&] {
                start.arrive_and_wait();
                for (int n = 0; n < CallsEach; ++n)
                    Call();
            });
        for (std::thread& thread : threads)
            thread.join();
    }
    State.SetItemsProcessed(State.iterations() * Callers * CallsEach);
}

void SubmitsThrough(benchmark::State& State, TMessageStore& Store)
{
    RunConcurrently(State, [&] { benchmark::DoNotOptimize(Store.Submit({Hello}, NowMs())); });
}

void SqliteStoreSubmits(benchmark::State& State)
{
    TTempDir dir;
    SubmitsThrough(State, *OpenMessageStore(dir.Path));
}

void PostgresStoreSubmits(benchmark::State& State)
{
    const std::string url = NewDatabase(State);
    if (!url.empty())
        SubmitsThrough(State, *OpenMessageStore("/nonexistent/", url));
}

// The queue's transaction operations on one libpq connection, in as few round trips as keep
// each failure its operation's: BEGIN and RELEASE wait to go with the next SAVEPOINT or COMMIT.
class TPgTransactionControl : public TTransactionControl {
public:
    explicit TPgTransactionControl(const std::string& Url) : Db(PQconnectdb(Url.c_str()))
    {
        if (PQstatus(Db) != CONNECTION_OK)
            throw EStoreError(std::string("can not connect: ") + PQerrorMessage(Db));
    }
    ~TPgTransactionControl() override { PQfinish(Db); }
    TPgTransactionControl(const TPgTransactionControl&) = delete;
    TPgTransactionControl& operator=(const TPgTransactionControl&) = delete;

    void Begin() override { Waiting = "BEGIN; "; }
    void Commit() override
    {
        Exec(WithWaiting("COMMIT"));
        ++Commits;
    }
    void Rollback() override
    {
        Waiting.clear(); // a RELEASE in an aborted transaction would keep ROLLBACK from running
        Exec("ROLLBACK");
    }
    void Savepoint() override { Exec(WithWaiting("SAVEPOINT w")); }
    void ReleaseSavepoint() override { Waiting += "RELEASE w; "; }
    void RollbackToSavepoint() override { Exec("ROLLBACK TO w"); }

    // Runs Sql, statements that give no rows.
    void Exec(const std::string& Sql)
    {
        PGresult* result = PQexec(Db, Sql.c_str());
        const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        if (!done)
            throw EStoreError(Sql + ": " + PQerrorMessage(Db));
    }

    int Commits = 0;

private:
    std::string WithWaiting(const char* Sql) { return std::exchange(Waiting, {}) + Sql; }

    PGconn* Db;
    std::string Waiting; // statements of the queue's not sent yet
};

// Inserts of a message-sized row through a queue on Control, bounded by the benchmark's argument.
template <class TControl>
void QueuedInserts(benchmark::State& State, TControl& Control)
{
    Control.Exec("CREATE TABLE t (number TEXT, text TEXT)");
    TCommitQueue queue(Control, static_cast<size_t>(State.range(0)));
    RunConcurrently(State, [&] {
        queue.Run([&] {
            Control.Exec("INSERT INTO t VALUES ('+79021234567', 'Hello from the queue')");
            return true;
        });
    });
    State.counters["works/commit"] = static_cast<double>(State.iterations() * Callers * CallsEach) / Control.Commits;
}

void QueuedSqliteInserts(benchmark::State& State)
{
    TTempDir dir;
    TSqliteTransactionControl control(dir.Path + "queue.db");
    QueuedInserts(State, control);
}

void QueuedPostgresInserts(benchmark::State& State)
{
    const std::string url = NewDatabase(State);
    if (url.empty())
        return;
    TPgTransactionControl control(url);
    QueuedInserts(State, control);
}

BENCHMARK(SqliteStoreSubmits)->UseRealTime();
BENCHMARK(PostgresStoreSubmits)->UseRealTime();
BENCHMARK(QueuedSqliteInserts)->Arg(1)->Arg(16)->Arg(TCommitQueue::DefaultMaxWorks)->UseRealTime();
BENCHMARK(QueuedPostgresInserts)->Arg(1)->Arg(16)->Arg(TCommitQueue::DefaultMaxWorks)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
