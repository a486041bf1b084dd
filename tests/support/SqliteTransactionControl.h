#pragma once
// A commit queue's transaction operations on a connection of its own to a real SQLite file (WAL,
// synchronous=FULL: every commit durable), in raw sqlite3 calls, for the queue's tests and
// benchmark.
#include <sqlite3.h>

#include <string>

#include "store/CommitQueue.h"
#include "store/MessageStore.h"

class TSqliteTransactionControl : public TTransactionControl {
public:
    explicit TSqliteTransactionControl(const std::string& Path)
    {
        if (sqlite3_open(Path.c_str(), &Db) != SQLITE_OK)
            throw EStoreError("can not open " + Path);
        sqlite3_busy_timeout(Db, 5000);
        Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
    }
    ~TSqliteTransactionControl() override { sqlite3_close(Db); }
    TSqliteTransactionControl(const TSqliteTransactionControl&) = delete;
    TSqliteTransactionControl& operator=(const TSqliteTransactionControl&) = delete;

    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    void Commit() override
    {
        Exec("COMMIT");
        ++Commits;
    }
    void Rollback() override { Exec("ROLLBACK"); }
    void Savepoint() override { Exec("SAVEPOINT w"); }
    void ReleaseSavepoint() override { Exec("RELEASE w"); }
    void RollbackToSavepoint() override { Exec("ROLLBACK TO w"); }

    // Runs Sql, statements that give no rows; EStoreError with SQLite's words when it fails.
    void Exec(const std::string& Sql)
    {
        if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw EStoreError(Sql + ": " + sqlite3_errmsg(Db));
    }

    sqlite3* Db = nullptr;
    // Transactions committed; counted by the queue's leader of the moment.
    int Commits = 0;
};
