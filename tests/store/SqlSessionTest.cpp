/*
 * Tests the SQL layer under the message store: how question marks become PostgreSQL's numbered
 * parameters, and how a session handles transactions, savepoints and statements that run again.
 * The session tests write to a scratch table of their own and, where commits matter, read it
 * through a second connection, which sees committed rows only.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "store/MessageStore.h"
#include "store/postgres/PostgresPlaceholders.h"
#include "store/postgres/PostgresSession.h"
#include "store/sqlite/SqliteSession.h"
#include "tests/store/StoreBackends.h"

// A bare mark takes the number after the highest used so far: after ?2 and ?1 it becomes $3, but
// after ?1 twice it becomes $2. Marks inside quotes are neither changed nor counted, and a doubled
// quote does not end the literal.
TEST(PostgresPlaceholders, NumberedBareAndQuotedMarks)
{
    const struct {
        const char* Store;
        const char* Postgres;
    } cases[] = {
        {"SELECT 1", "SELECT 1"},
        {"a = ? AND b = ?", "a = $1 AND b = $2"},
        {"a = ?2 AND b = ?1 AND c = ?", "a = $2 AND b = $1 AND c = $3"},
        {"a = ?1 OR ?1 = '' AND b = ?", "a = $1 OR $1 = '' AND b = $2"},
        {"x = '?' AND \"q?\" = ?12", "x = '?' AND \"q?\" = $12"},
        {"x = 'it''s ?' AND y = ?", "x = 'it''s ?' AND y = $1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostgresPlaceholders(c.Store), c.Postgres) << c.Store;
}

class SqlSession : public TStoreBackendTest {
protected:
    // Makes a new connection to the same database on each call, so a second one can check what the
    // first has committed.
    std::unique_ptr<TSqlSession> Open()
    {
        if (GetParam() == TStoreBackend::Sqlite)
            return std::make_unique<TSqliteSession>(Dir.Path + MessageStoreFileName);
        return std::make_unique<TPostgresSession>(Url);
    }

    // The statement lives for this one line, so none is left open when a savepoint or transaction
    // ends.
    static void Insert(TSqlSession& Session, int64_t Value)
    {
        Session.Prepare("INSERT INTO scratch (n) VALUES (?)")->Bind(1, Value).Run();
    }

    // Sorted, so that the comparison does not hang on the order of storage. Columns count from 0,
    // though parameters are bound from 1.
    static std::vector<int64_t> Rows(TSqlSession& Session)
    {
        const auto rows = Session.Prepare("SELECT n FROM scratch ORDER BY n");
        std::vector<int64_t> values;
        while (rows->Step())
            values.push_back(rows->Integer(0));
        return values;
    }
};

TEST_P(SqlSession, SavepointsUndoOnlyTheirOwnWritesAndRollbackUndoesAll)
{
    const std::unique_ptr<TSqlSession> session = Open();
    session->Prepare("CREATE TABLE scratch (n INTEGER)")->Run();
    session->Begin();
    Insert(*session, 1);
    session->Savepoint();
    Insert(*session, 2);
    // Undoes the 2 but leaves the savepoint itself standing, which is why a release follows before
    // the next one is set.
    session->RollbackToSavepoint();
    session->ReleaseSavepoint();
    session->Savepoint();
    Insert(*session, 3);
    session->ReleaseSavepoint();
    session->Commit();
    session->Begin();
    Insert(*session, 4);
    session->Rollback();
    EXPECT_EQ(Rows(*session), (std::vector<int64_t>{1, 3}));
    // Another connection sees what was committed, and only that.
    EXPECT_EQ(Rows(*Open()), (std::vector<int64_t>{1, 3}));
}

// A statement that fails (on PostgreSQL aborting the transaction) is undone with its savepoint;
// the statements deferred behind it and the next ones run, and the commit keeps them.
TEST_P(SqlSession, AFailedStatementIsUndoneByItsSavepointAlone)
{
    const std::unique_ptr<TSqlSession> session = Open();
    session->Prepare("CREATE TABLE scratch (n INTEGER UNIQUE)")->Run();
    session->Begin();
    session->Savepoint();
    Insert(*session, 1);
    session->ReleaseSavepoint();
    session->Savepoint();
    // The column is UNIQUE and already holds a 1 written in this same transaction.
    EXPECT_THROW(Insert(*session, 1), EStoreError);
    // Without this PostgreSQL would refuse the insert of 2 as well, the transaction being aborted.
    session->RollbackToSavepoint();
    session->ReleaseSavepoint();
    session->Savepoint();
    Insert(*session, 2);
    session->ReleaseSavepoint();
    session->Commit();
    EXPECT_EQ(Rows(*Open()), (std::vector<int64_t>{1, 2}));
}

TEST_P(SqlSession, AStatementBoundAgainRunsAgainAndCountsItsOwnChanges)
{
    const std::unique_ptr<TSqlSession> session = Open();
    session->Prepare("CREATE TABLE scratch (n INTEGER)")->Run();
    // The 2 goes in twice so that the delete below has a count other than 1 to report.
    for (const int64_t n : {1, 2, 2, 3})
        Insert(*session, n);
    const auto remove = session->Prepare("DELETE FROM scratch WHERE n = ?1");
    EXPECT_EQ(remove->Bind(1, int64_t{2}).Run(), 2);
    // Nothing matches 9, so a count left over from the run before would show as 2.
    EXPECT_EQ(remove->Bind(1, int64_t{9}).Run(), 0);
    // A parameter whose type nothing around it tells is cast.
    const auto null = session->Prepare("SELECT CASE WHEN CAST(?1 AS BIGINT) IS NULL THEN 1 END, coalesce(?1, 7)");
    // An empty optional binds NULL, and both uses of ?1 take that one binding: the CASE gives 1
    // and coalesce falls through to 7.
    ASSERT_TRUE(null->Bind(1, std::optional<int64_t>()).Step());
    EXPECT_EQ(null->Integer(0), 1);
    EXPECT_EQ(null->Integer(1), 7);
    EXPECT_EQ(Rows(*session), (std::vector<int64_t>{1, 3}));
}

QARN_STORE_BACKENDS(SqlSession);
