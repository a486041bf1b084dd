#include "store/sqlite/SqliteSession.h"

#include <sqlite3.h>

#include "store/MessageStore.h"
#include "store/sqlite/SqliteSchema.h"

namespace {

// One claimable branch, most urgent first, from Messages: the queued messages go by
// messages_queue in the claim's own order (the planner would take the state's index and sort),
// the few sending ones by their state; the better of the two heads wins.
std::string ClaimBranch(const char* Messages, const std::string& State, const std::string& Route)
{
    return std::string("SELECT id, priority FROM (SELECT id, priority FROM ") + Messages + " WHERE " + State + " AND " +
           Route + " ORDER BY priority DESC, id LIMIT 1)";
}

std::string ClaimPick(const std::string& Queued, const std::string& Stale, const std::string& Route)
{
    return "SELECT id FROM (" + ClaimBranch("messages INDEXED BY messages_queue", Queued, Route) + " UNION ALL " +
           ClaimBranch("messages", Stale, Route) + ") ORDER BY priority DESC, id LIMIT 1";
}

const TSqlDialect SqliteDialect{" IS ", "", 1, ClaimPick};

void UseWalJournal(TSqliteDatabase& Db)
{
    TSqliteStatement wal(Db, "PRAGMA journal_mode = WAL");
    wal.Step();
    if (wal.Text(0) != "wal")
        throw EStoreError("Message store " + Db.Path() + ": can not use the WAL journal (" + wal.Text(0) + ")");
    wal.Run();
}

} // namespace

TSqliteSession::TSqliteSession(const std::string& Path) : Db(Path)
{
    UseWalJournal(Db);
    Db.Execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
    // The WAL, which stays between connections, cut back to 4 MiB after a checkpoint (one each
    // 1000 pages, TSqliteDatabase::NotifyCommits): commits rewrite blocks the file has. Measured
    // with bench_queue_store against 250, 4000 and 16000 pages (1, 16 and 64 MiB), which were slower.
    Db.Execute("PRAGMA journal_size_limit = 4194304");
    MigrateSqliteSchema(Db);
}

const TSqlDialect& TSqliteSession::Dialect() const { return SqliteDialect; }

std::unique_ptr<TSqlStatement> TSqliteSession::Prepare(std::string_view Sql)
{
    return std::make_unique<TSqliteStatement>(Db, Sql);
}

// As prepared statements kept for the next transaction: sqlite3_exec would compile them anew.
void TSqliteSession::Begin() { TSqliteStatement(Db, "BEGIN IMMEDIATE").Run(); }

void TSqliteSession::Commit() { TSqliteStatement(Db, "COMMIT").Run(); }

void TSqliteSession::Rollback()
{
    if (!sqlite3_get_autocommit(Db.Handle()))
        sqlite3_exec(Db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}
