#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TChangeSignal;
struct pg_conn;
struct pg_result;

// The parameters of one statement ($1, $2, ...), sent as text; none stands for NULL.
class TPgParams {
public:
    // The parameter Index (from 1), those before it NULL until set.
    void Set(int Index, std::optional<std::string> Value);
    const std::vector<std::optional<std::string>>& Values() const { return Texts; }

private:
    std::vector<std::optional<std::string>> Texts;
};

// The rows of one statement.
class TPgResult {
public:
    explicit TPgResult(pg_result* Result);
    int Rows() const;
    bool IsNull(int Row, int Column) const;
    int64_t Integer(int Row, int Column) const;
    std::optional<int64_t> OptionalInteger(int Row, int Column) const;
    std::string Text(int Row, int Column) const;
    // Rows an INSERT, UPDATE or DELETE touched.
    int Affected() const;
    pg_result* Handle() const { return Result.get(); }

private:
    std::shared_ptr<pg_result> Result;
};

// One connection to a PostgreSQL database named by a libpq URL or connection string (with
// libpq's service and password files). Failures throw EStoreError naming the host and the
// database, never the password. A connection the server dropped is opened again by the next
// statement, at most once per back-off delay, which doubles up to a few seconds.
class TPgConnection {
public:
    explicit TPgConnection(std::string Url);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // "postgresql://user@host:port/database", for messages.
    const std::string& Where() const { return Shown; }
    // Runs Sql, which takes no parameters and may be several statements (the migrations).
    TPgResult Exec(const std::string& Sql);
    // Runs Sql (with the store's ?N parameters) as a statement prepared once per connection:
    // a connection opened again prepares it again. Deferred statements go ahead of it in one
    // pipeline.
    TPgResult ExecPrepared(const std::string& Sql, const TPgParams& Params);
    // Sql goes ahead of the next statement, in its round trip (each failure is then the next
    // statement's).
    void Defer(const std::string& Sql);
    // Forgets what Defer kept: a rollback goes alone, where a deferred RELEASE would fail.
    void DropDeferred() { Deferred.clear(); }
    // Whether a transaction is open on the server (one whose BEGIN is deferred is not).
    bool InTransaction() const;
    // Commits the transaction; one that wrote NOTIFYs the channel of NotifyCommits in it.
    void Commit();
    // From now on every commit that wrote a row notifies Signal after it, and a transaction's
    // also NOTIFYs Channel as it commits (an auto-commit write only notifies Signal).
    void NotifyCommits(TChangeSignal& Signal, std::string Channel);
    // The socket to wait on for notifications.
    int Socket() const;
    // Reads what the server sent; the channels of the notifications that came, each once per
    // notification. Throws when the connection is lost.
    std::vector<std::string> Notifications();
    // Opens the connection again when it was lost; throws while it cannot (respecting the back-off).
    void EnsureOpen();

private:
    void Open();
    // After Result's statement: a write noted, and a write committed notified.
    void NoteCommit(const TPgResult& Result);
    [[noreturn]] void Fail(const std::string& Doing, const std::string& Reason) const;
    // Throws unless Result succeeded, noting a lost connection for the next statement.
    void Check(const TPgResult& Result, const std::string& Sql);
    // The name of Sql's statement on this connection, prepared on first use.
    const std::string& PreparedName(const std::string& Sql);
    // The deferred statements and then the prepared statement Name, in one round trip; the
    // latter's result, or the first failure.
    TPgResult PipelineAfterDeferred(const std::string& Name, const std::vector<const char*>& Values);

    std::string Url;
    std::string Shown;
    pg_conn* Conn = nullptr;
    int64_t RetryAtMs = 0;
    int64_t BackOffMs = 0;
    std::unordered_map<std::string, std::string> Prepared; // statement text -> name on Conn
    TChangeSignal* Commits = nullptr; // with NotifyCommits only
    std::string CommitChannel;
    bool Wrote = false; // a row written since the last commit or rollback
    std::vector<std::string> Deferred; // statements for the next round trip
};

// A transaction that rolls back unless committed.
class TPgTransaction {
public:
    explicit TPgTransaction(TPgConnection& Connection);
    ~TPgTransaction();
    TPgTransaction(const TPgTransaction&) = delete;
    TPgTransaction& operator=(const TPgTransaction&) = delete;
    void Commit();

private:
    TPgConnection& Connection;
    bool Done = false;
};
