#pragma once
#include <memory>

#include "store/SqlSession.h"
#include "store/sqlite/SqliteDatabase.h"

// A session on one SQLite file. Its write transactions start IMMEDIATE, keeping every other
// writer out until they end: nothing is locked apart, and no channel is told anything.
class TSqliteSession : public TSqlSession {
public:
    // Opens (creating it when missing) the database file Path in the WAL journal,
    // synchronous=FULL, foreign keys on, its schema brought up to date.
    explicit TSqliteSession(const std::string& Path);

    std::string Location() const override { return Db.Path(); }
    const TSqlDialect& Dialect() const override;
    std::unique_ptr<TSqlStatement> Prepare(std::string_view Sql) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    void LockTable(std::string_view) override {}
    void LockRow(std::string_view, int64_t) override {}
    void Notify(std::string_view) override {}
    // Other processes see commits in the file (the store watcher), not on a channel.
    void NotifyCommits(TChangeSignal& Signal, std::string_view) override { Db.NotifyCommits(Signal); }

private:
    TSqliteDatabase Db;
};
