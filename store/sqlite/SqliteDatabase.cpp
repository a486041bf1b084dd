#include "store/sqlite/SqliteDatabase.h"

#include <sqlite3.h>

#include "platform/SystemResult.h"
#include "store/ChangeSignal.h"
#include "store/MessageStore.h"

namespace {

constexpr int BusyTimeoutMs = 5000;
// Idle statements kept at most: the store's fixed texts, and room for the list filters' variants.
constexpr size_t KeptStatements = 64;
// The WAL's frames at which a commit checkpoints it (wal_autocheckpoint, which the commit hook
// replaces): SQLite's own default, which measured best against 250, 4000 and 16000.
constexpr int CheckpointFrames = 1000;

// SQLite's words, and the system's when a system call is behind them.
std::string Reason(sqlite3* Db, int Code)
{
    std::string reason = Db ? sqlite3_errmsg(Db) : sqlite3_errstr(Code);
    const int system = Db ? sqlite3_system_errno(Db) : 0;
    if (system != 0)
        reason += " (" + TSystemError(system).Text() + ")";
    return reason;
}

// Called by SQLite after a commit wrote Frames to the WAL, in the committing thread. Taking the
// hook replaces SQLite's automatic checkpoint, so it checkpoints the same way first.
int AfterWalCommit(void* Signal, sqlite3* Db, const char* Name, int Frames)
{
    if (Frames >= CheckpointFrames)
        sqlite3_wal_checkpoint(Db, Name);
    static_cast<TChangeSignal*>(Signal)->Notify();
    return SQLITE_OK;
}

} // namespace

TSqliteDatabase::TSqliteDatabase(const std::string& Path) : FilePath(Path)
{
    const int code = sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        const std::string reason = Reason(Db, code);
        sqlite3_close(Db);
        throw EStoreError("Can not open the message store " + Path + ": " + reason);
    }
    sqlite3_extended_result_codes(Db, 1);
    sqlite3_busy_timeout(Db, BusyTimeoutMs);
    // The WAL file stays when the last connection closes: the next one writes into the blocks
    // it has rather than growing a new file, whose every sync would record a new size.
    int persist = 1;
    sqlite3_file_control(Db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

TSqliteDatabase::~TSqliteDatabase()
{
    // sqlite3_close refuses to close while statements are unfinalized, so the idle ones go first.
    for (const auto& [sql, statement] : IdleStatements)
        sqlite3_finalize(statement);
    sqlite3_close(Db);
}

sqlite3_stmt* TSqliteDatabase::TakeStatement(std::string_view Sql)
{
    if (const auto idle = IdleStatements.find(std::string(Sql)); idle != IdleStatements.end()) {
        sqlite3_stmt* statement = idle->second;
        // Taken out of the map, so two users of the same text at once get separate statements; the
        // second one is compiled anew.
        IdleStatements.erase(idle);
        return statement;
    }
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(Db, Sql.data(), static_cast<int>(Sql.size()), &statement, nullptr),
          "prepare " + std::string(Sql));
    return statement;
}

void TSqliteDatabase::GiveStatement(std::string Sql, sqlite3_stmt* Statement)
{
    // sqlite3_reset leaves the bindings in place; clearing them keeps one user's values out of the
    // next user's run.
    sqlite3_reset(Statement);
    sqlite3_clear_bindings(Statement);
    if (IdleStatements.size() < KeptStatements && IdleStatements.emplace(std::move(Sql), Statement).second)
        return;
    sqlite3_finalize(Statement);
}

void TSqliteDatabase::Check(int Code, std::string_view Doing) const
{
    if (Code != SQLITE_OK && Code != SQLITE_ROW && Code != SQLITE_DONE)
        throw EStoreError("Message store " + FilePath + ": can not " + std::string(Doing) + ": " + Reason(Db, Code));
}

void TSqliteDatabase::NotifyCommits(TChangeSignal& Signal) { sqlite3_wal_hook(Db, AfterWalCommit, &Signal); }

void TSqliteDatabase::Execute(const char* Sql) { Check(sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr), Sql); }

int TSqliteDatabase::Changes() const { return sqlite3_changes(Db); }

TSqliteStatement::TSqliteStatement(TSqliteDatabase& Db, std::string_view Sql)
    : Owner(Db), Sql(Sql), Statement(Db.TakeStatement(Sql))
{
}

TSqliteStatement::~TSqliteStatement() { Owner.GiveStatement(std::move(Sql), Statement); }

void TSqliteStatement::Stop()
{
    if (Running)
        sqlite3_reset(Statement);
    Running = false;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, int64_t Value)
{
    Stop();
    Owner.Check(sqlite3_bind_int64(Statement, Index, Value), "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, const std::string& Value)
{
    Stop();
    Owner.Check(sqlite3_bind_text(Statement, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT),
                "bind");
    return *this;
}

TSqliteStatement& TSqliteStatement::Bind(int Index, std::optional<int64_t> Value)
{
    if (Value)
        return Bind(Index, *Value);
    Stop();
    Owner.Check(sqlite3_bind_null(Statement, Index), "bind");
    return *this;
}

bool TSqliteStatement::Step()
{
    const int code = sqlite3_step(Statement);
    Running = code == SQLITE_ROW;
    if (!Running)
        sqlite3_reset(Statement);
    Owner.Check(code, sqlite3_sql(Statement));
    return Running;
}

bool TSqliteStatement::IsNull(int Column) const { return sqlite3_column_type(Statement, Column) == SQLITE_NULL; }

int64_t TSqliteStatement::Integer(int Column) const { return sqlite3_column_int64(Statement, Column); }

std::string TSqliteStatement::Text(int Column) const
{
    // The text is fetched before its length, as the fetch may convert the value and change the
    // byte count; a NULL column becomes an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(Statement, Column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(Statement, Column))) : std::string();
}

int TSqliteStatement::Changes() const { return Owner.Changes(); }

// As prepared statements kept for the next transaction: sqlite3_exec would compile them anew.
TSqliteTransaction::TSqliteTransaction(TSqliteDatabase& Db) : Owner(Db)
{
    // Taking the write lock at the start makes the wait for another writer happen here, for up to
    // about BusyTimeoutMs, and not at the first write after a read.
    TSqliteStatement(Owner, "BEGIN IMMEDIATE").Run();
}

TSqliteTransaction::~TSqliteTransaction()
{
    // The result is ignored, since a destructor must not throw. This also runs when COMMIT itself
    // failed, as Done is set only after it.
    if (!Done)
        sqlite3_exec(Owner.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void TSqliteTransaction::Commit()
{
    TSqliteStatement(Owner, "COMMIT").Run();
    Done = true;
}
