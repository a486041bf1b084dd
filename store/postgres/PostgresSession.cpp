/*
 * Runs the store's statements and transactions over one TPgConnection. A statement is executed by
 * its first Step, and its result is held while the rows are read. Begin and the savepoint methods
 * only defer their SQL to the connection, while Channels gathers the names to notify and is cut
 * back or emptied along with each rollback.
 */
#include "store/postgres/PostgresSession.h"

#include <algorithm>

#include "store/MessageStore.h"
#include "store/postgres/PostgresSchema.h"

namespace {

// Rows of one result, read one at a time; bound again, it runs again.
class TPgStatement : public TSqlStatement {
public:
    TPgStatement(TPgConnection& Db, std::string_view Sql) : Db(Db), Sql(Sql) {}

    TPgStatement& Bind(int Index, int64_t Value) override { return Set(Index, std::to_string(Value)); }
    TPgStatement& Bind(int Index, const std::string& Value) override { return Set(Index, Value); }
    TPgStatement& Bind(int Index, std::optional<int64_t> Value) override
    {
        return Value ? Bind(Index, *Value) : Set(Index, std::nullopt);
    }

    // With two rows, Row goes 0, 1, 2 and the calls give true, true, false. The end drops Result,
    // so another Step executes the statement again with the same Params. Columns can be read only
    // after a Step that gave true.
    bool Step() override
    {
        if (!Result) {
            Result = Db.ExecPrepared(Sql, Params);
            Row = -1;
        }
        if (++Row < Result->Rows())
            return true;
        // Taken only at the end of the rows, so Changes counts a run once it has been stepped
        // through.
        Touched = Result->Affected();
        Result.reset();
        return false;
    }

    bool IsNull(int Column) const override { return Result->IsNull(Row, Column); }
    int64_t Integer(int Column) const override { return Result->Integer(Row, Column); }
    std::string Text(int Column) const override { return Result->Text(Row, Column); }
    int Changes() const override { return Touched; }

private:
    TPgStatement& Set(int Index, std::optional<std::string> Value)
    {
        Result.reset();
        Params.Set(Index, std::move(Value));
        return *this;
    }

    TPgConnection& Db;
    std::string Sql;
    TPgParams Params;
    std::optional<TPgResult> Result;
    int Row = -1;
    int Touched = 0;
};

// FOR UPDATE holds the picked row until the transaction ends, so the claim must be written in that
// same transaction.
std::string ClaimPick(const std::string& Queued, const std::string& Stale, const std::string& Route)
{
    return "SELECT id FROM messages WHERE ((" + Queued + ") OR (" + Stale + ")) AND " + Route +
           " ORDER BY priority DESC, id LIMIT 1 FOR UPDATE SKIP LOCKED";
}

// 1000 messages take 7000 of a statement's 65535 parameters.
const TSqlDialect PostgresDialect{" IS NOT DISTINCT FROM ", " FOR UPDATE OF r", 1000, ClaimPick};

// The advisory lock of each table locked whole: received parts are joined one at a time
// across instances.
int64_t AdvisoryKey(std::string_view Table)
{
    if (Table == "received_parts")
        return 7248611221;
    throw EStoreError("Message store: no lock for the table " + std::string(Table));
}

} // namespace

TPostgresSession::TPostgresSession(const std::string& Url) : Db(Url) { MigratePostgresSchema(Db); }

const TSqlDialect& TPostgresSession::Dialect() const { return PostgresDialect; }

std::unique_ptr<TSqlStatement> TPostgresSession::Prepare(std::string_view Sql)
{
    return std::make_unique<TPgStatement>(Db, Sql);
}

// A connection lost is opened again here, between transactions, never inside one.
void TPostgresSession::Begin()
{
    Db.EnsureOpen();
    Channels.clear();
    Db.Defer("BEGIN");
}

void TPostgresSession::Commit()
{
    for (const std::string& channel : Channels)
        Db.Defer("NOTIFY " + channel);
    // Emptied before the COMMIT goes out, so one that throws leaves no names behind.
    Channels.clear();
    Db.Commit();
}

void TPostgresSession::Rollback()
{
    // Dropped first, as the ROLLBACK would otherwise carry along statements still waiting, such as
    // an unsent BEGIN.
    Db.DropDeferred();
    Channels.clear();
    if (!Db.InTransaction())
        return;
    try {
        Db.Exec("ROLLBACK");
    } catch (const EStoreError&) {
        // A lost connection rolled the transaction back already.
    }
}

void TPostgresSession::Savepoint()
{
    // One number serves one savepoint, so they do not nest. With 1 channel here and 2 more added
    // later, RollbackToSavepoint cuts the 3 back to 1.
    ChannelsBeforeSavepoint = Channels.size();
    Db.Defer("SAVEPOINT work");
}

void TPostgresSession::ReleaseSavepoint() { Db.Defer("RELEASE SAVEPOINT work"); }

void TPostgresSession::RollbackToSavepoint()
{
    Channels.resize(ChannelsBeforeSavepoint);
    Db.Defer("ROLLBACK TO SAVEPOINT work");
}

void TPostgresSession::LockTable(std::string_view Table)
{
    Prepare("SELECT pg_advisory_xact_lock(" + std::to_string(AdvisoryKey(Table)) + ")")->Run();
}

void TPostgresSession::LockRow(std::string_view Table, int64_t Id)
{
    // An Id without a row locks nothing and raises no error.
    Prepare("SELECT 1 FROM " + std::string(Table) + " WHERE id = ?1 FOR UPDATE")->Bind(1, Id).Run();
}

void TPostgresSession::Notify(std::string_view Channel)
{
    if (std::find(Channels.begin(), Channels.end(), Channel) == Channels.end())
        Channels.emplace_back(Channel);
}

void TPostgresSession::NotifyCommits(TChangeSignal& Signal, std::string_view Channel)
{
    Db.NotifyCommits(Signal, std::string(Channel));
}
