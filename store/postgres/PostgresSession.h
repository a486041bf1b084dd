#pragma once
#include <memory>
#include <string>
#include <vector>

#include "store/SqlSession.h"
#include "store/postgres/PostgresConnection.h"

// A session on a PostgreSQL database shared by every instance: claims skip the rows other
// transactions hold, tables are locked with advisory locks, channels are told with NOTIFY.
// Each statement is a round trip: BEGIN and the savepoints' statements go with the next
// statement or the COMMIT, and the NOTIFYs of a transaction, each channel once, with its COMMIT.
class TPostgresSession : public TSqlSession {
public:
    // Connects to Url and brings its schema up to date; EStoreError when it cannot.
    explicit TPostgresSession(const std::string& Url);

    std::string Location() const override { return Db.Where(); }
    const TSqlDialect& Dialect() const override;
    std::unique_ptr<TSqlStatement> Prepare(std::string_view Sql) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    void Savepoint() override;
    void ReleaseSavepoint() override;
    void RollbackToSavepoint() override;
    void LockTable(std::string_view Table) override;
    void LockRow(std::string_view Table, int64_t Id) override;
    void Notify(std::string_view Channel) override;
    void NotifyCommits(TChangeSignal& Signal, std::string_view Channel) override;

private:
    TPgConnection Db;
    std::vector<std::string> Channels; // to NOTIFY at the commit, each once
    size_t ChannelsBeforeSavepoint = 0; // those of Channels the savepoint's rollback keeps
};
