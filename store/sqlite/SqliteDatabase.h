#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/SqlSession.h"

class TChangeSignal;
struct sqlite3;
struct sqlite3_stmt;

// One open SQLite connection. Failures throw EStoreError naming the file and the reason.
class TSqliteDatabase {
public:
    // Opens (creating it when missing) the database file Path.
    explicit TSqliteDatabase(const std::string& Path);
    ~TSqliteDatabase();
    TSqliteDatabase(const TSqliteDatabase&) = delete;
    TSqliteDatabase& operator=(const TSqliteDatabase&) = delete;

    const std::string& Path() const { return FilePath; }
    sqlite3* Handle() const { return Db; }
    // Runs statements that take no parameters and give no rows.
    void Execute(const char* Sql);
    int Changes() const;
    // Notifies Signal after each commit that wrote (SQLite's WAL hook, which also checkpoints
    // as SQLite's own would).
    void NotifyCommits(TChangeSignal& Signal);
    // Throws for a result code of SQLite that is not a success.
    void Check(int Code, std::string_view Doing) const;

    // A prepared statement of Sql: an idle one kept from an earlier run, else a new one. A
    // statement given back is reset and kept for the next taker of the same text.
    sqlite3_stmt* TakeStatement(std::string_view Sql);
    void GiveStatement(std::string Sql, sqlite3_stmt* Statement);

private:
    std::string FilePath;
    sqlite3* Db = nullptr;
    // Compiling a statement costs more than running most of them; the texts are the store's own.
    std::unordered_map<std::string, sqlite3_stmt*> IdleStatements;
};

// One prepared statement; parameters are bound by position from 1. A run stepped to its end
// is reset, its bindings kept, for the next.
class TSqliteStatement : public TSqlStatement {
public:
    TSqliteStatement(TSqliteDatabase& Db, std::string_view Sql);
    ~TSqliteStatement() override;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    TSqliteStatement& Bind(int Index, int64_t Value) override;
    TSqliteStatement& Bind(int Index, const std::string& Value) override;
    TSqliteStatement& Bind(int Index, std::optional<int64_t> Value) override;
    bool Step() override;
    bool IsNull(int Column) const override;
    int64_t Integer(int Column) const override;
    std::string Text(int Column) const override;
    int Changes() const override;

private:
    // Ends a run stopped before its end, so that the statement may be bound again.
    void Stop();

    TSqliteDatabase& Owner;
    std::string Sql;
    sqlite3_stmt* Statement = nullptr;
    bool Running = false;
};

// A write transaction (BEGIN IMMEDIATE) that rolls back unless committed.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDatabase& Db);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit();

private:
    TSqliteDatabase& Owner;
    bool Done = false;
};
