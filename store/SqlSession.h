#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/CommitQueue.h"

class TChangeSignal;

// One statement of a session, its parameters bound by position from 1. Binding again after a
// run starts the next run. Failures throw EStoreError.
class TSqlStatement {
public:
    virtual ~TSqlStatement() = default;
    virtual TSqlStatement& Bind(int Index, int64_t Value) = 0;
    virtual TSqlStatement& Bind(int Index, const std::string& Value) = 0;
    // NULL when Value has none.
    virtual TSqlStatement& Bind(int Index, std::optional<int64_t> Value) = 0;
    // Runs the statement on its first call; true while there is a row to read.
    virtual bool Step() = 0;
    virtual bool IsNull(int Column) const = 0;
    // 0 for NULL.
    virtual int64_t Integer(int Column) const = 0;
    // Empty for NULL.
    virtual std::string Text(int Column) const = 0;
    // Rows the run's INSERT, UPDATE or DELETE touched.
    virtual int Changes() const = 0;

    std::optional<int64_t> OptionalInteger(int Column) const;
    // Steps to the end; the rows touched.
    int Run();
};

// The dialect's pieces of the store's statements, where the databases differ.
struct TSqlDialect {
    // "a IS ?1" where NULL equals NULL.
    std::string NullSafeEquals;
    // After a SELECT of rows of the table named r: locks them until the transaction ends.
    std::string LockRowsOfR;
    // New messages written by one INSERT at most: where statements are compiled in the
    // process, one message's statement kept for the next; where each is a round trip, many.
    size_t RowsPerInsert;
    // The id of the message to claim, of the claimable rows Queued OR Stale that also meet
    // Route, the most urgent first, skipping those another transaction holds where rows are locked.
    std::string (*ClaimPick)(const std::string& Queued, const std::string& Stale, const std::string& Route);
};

// One connection to a database, used by one thread at a time. Statement texts number their
// parameters ?1, ?2 ... (a bare ? takes the next number); the session turns them into its own.
// Its transactions (TTransactionControl): Rollback never throws, a connection that is gone
// rolled back already; one savepoint at a time inside a transaction.
class TSqlSession : public TTransactionControl {
public:

    // Where the database lives, for messages (never a password).
    virtual std::string Location() const = 0;
    virtual const TSqlDialect& Dialect() const = 0;
    // A statement of Sql, prepared once per connection and kept for the next taker.
    virtual std::unique_ptr<TSqlStatement> Prepare(std::string_view Sql) = 0;

    void Savepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;

    // Keeps other transactions from Table's rows until this one ends, where the database
    // does not already keep every other writer out.
    virtual void LockTable(std::string_view Table) = 0;
    // Locks the row Id of Table until the transaction ends, where the database locks rows.
    virtual void LockRow(std::string_view Table, int64_t Id) = 0;
    // Tells Channel's listeners once the transaction commits, where the database has channels.
    virtual void Notify(std::string_view Channel) = 0;
    // From now on notifies Signal after each commit that wrote, in this process, and tells
    // Channel's listeners of it where the database has channels.
    virtual void NotifyCommits(TChangeSignal& Signal, std::string_view Channel) = 0;
};
