#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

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
    int64_t LastInsertId() const;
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

// One prepared statement; parameters are bound by position from 1.
class TSqliteStatement {
public:
    TSqliteStatement(TSqliteDatabase& Db, std::string_view Sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    TSqliteStatement& Bind(int Index, int64_t Value);
    TSqliteStatement& Bind(int Index, const std::string& Value);
    TSqliteStatement& Bind(int Index, std::optional<int64_t> Value);
    // True while there is a row to read.
    bool Step();
    // Steps a statement that gives no rows, to its end, and resets it for the next run.
    void Run();

    int64_t Integer(int Column) const;
    std::optional<int64_t> OptionalInteger(int Column) const;
    std::string Text(int Column) const;

private:
    TSqliteDatabase& Owner;
    std::string Sql;
    sqlite3_stmt* Statement = nullptr;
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
