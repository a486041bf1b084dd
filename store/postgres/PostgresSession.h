#pragma once
#include <memory>

#include "store/SqlSession.h"
#include "store/postgres/PostgresConnection.h"

// A session on a PostgreSQL database shared by every instance: claims skip the rows other
// transactions hold, tables are locked with advisory locks, channels are told with NOTIFY.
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
    void LockTable(std::string_view Table) override;
    void LockRow(std::string_view Table, int64_t Id) override;
    void Notify(std::string_view Channel) override;
    void NotifyCommits(TChangeSignal& Signal, std::string_view Channel) override;

private:
    TPgConnection Db;
};
