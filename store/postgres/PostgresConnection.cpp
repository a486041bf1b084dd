/*
 * Runs SQL over one libpq connection and turns failures into EStoreError with the masked
 * destination. Statements enter by Exec, or by ExecPrepared with parameters; both call EnsureOpen,
 * send what Defer kept ahead of their own text, and pass the result to Check and then NoteCommit.
 * EnsureOpen reconnects through Open, paced by RetryAtMs and BackOffMs. NoteCommit remembers in
 * Wrote that rows changed until the transaction ends, which Commit reads to decide whether to add
 * a NOTIFY. TPgTransaction puts BEGIN and COMMIT or ROLLBACK around such calls.
 */
#include "store/postgres/PostgresConnection.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "store/ChangeSignal.h"
#include "store/MessageStore.h"
#include "store/postgres/PostgresPlaceholders.h"
#include "store/postgres/PostgresUrl.h"

namespace {

constexpr int64_t FirstBackOffMs = 100;
constexpr int64_t LongestBackOffMs = 5000;

int64_t MonotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string Field(const char* Value) { return Value ? Value : ""; }

// libpq's reason on one line, with any password of Url hidden.
std::string Reason(pg_conn* Conn, const std::string& Url)
{
    std::string reason = Conn ? Field(PQerrorMessage(Conn)) : "out of memory";
    // libpq ends its messages with a newline and may send several lines; made spaces first, the
    // last ones are trimmed by the loop below.
    std::replace(reason.begin(), reason.end(), '\n', ' ');
    while (!reason.empty() && reason.back() == ' ')
        reason.pop_back();
    const std::string password = UrlPassword(Url);
    for (size_t at = password.empty() ? std::string::npos : reason.find(password); at != std::string::npos;
         at = reason.find(password, at))
        reason.replace(at, password.size(), "***");
    return reason;
}

// Where Conn went, as libpq resolved it (service file and defaults included); the masked
// URL when libpq could not even read it.
std::string Destination(pg_conn* Conn, const std::string& Url)
{
    const std::string host = Conn ? Field(PQhost(Conn)) : "";
    const std::string database = Conn ? Field(PQdb(Conn)) : "";
    // A null Conn leaves here too, since both names are then empty, so the line below needs no
    // check of its own.
    if (host.empty() && database.empty())
        return MaskedUrl(Url);
    return "postgresql://" + Field(PQuser(Conn)) + "@" + host + ":" + Field(PQport(Conn)) + "/" + database;
}

} // namespace

void TPgParams::Set(int Index, std::optional<std::string> Value)
{
    // Setting index 3 on an empty list makes three entries and fills the last; the first two stay
    // NULL. A smaller index set later keeps the size.
    if (Texts.size() < static_cast<size_t>(Index))
        Texts.resize(static_cast<size_t>(Index));
    Texts[static_cast<size_t>(Index - 1)] = std::move(Value);
}

// Copies share the result and the last one clears it. PQclear accepts null, so a null result from
// libpq can be held as well.
TPgResult::TPgResult(pg_result* Result) : Result(Result, PQclear) {}

int TPgResult::Rows() const { return PQntuples(Result.get()); }

bool TPgResult::IsNull(int Row, int Column) const { return PQgetisnull(Result.get(), Row, Column) != 0; }

int64_t TPgResult::Integer(int Row, int Column) const
{
    return IsNull(Row, Column) ? 0 : std::stoll(PQgetvalue(Result.get(), Row, Column));
}

std::optional<int64_t> TPgResult::OptionalInteger(int Row, int Column) const
{
    if (IsNull(Row, Column))
        return std::nullopt;
    return Integer(Row, Column);
}

std::string TPgResult::Text(int Row, int Column) const
{
    return std::string(PQgetvalue(Result.get(), Row, Column),
                       static_cast<size_t>(PQgetlength(Result.get(), Row, Column)));
}

int TPgResult::Affected() const
{
    // The count is empty for commands such as BEGIN, which touch no rows. A SELECT does have one,
    // the rows it returned.
    const std::string count = Field(PQcmdTuples(Result.get()));
    return count.empty() ? 0 : std::stoi(count);
}

// The parameter has been moved from by the time Shown is set, hence this->Url. Url is declared
// before Shown, so it is already filled when MaskedUrl reads it.
TPgConnection::TPgConnection(std::string Url) : Url(std::move(Url)), Shown(MaskedUrl(this->Url))
{
    Open();
    if (PQstatus(Conn) == CONNECTION_OK)
        return;
    // A constructor that throws runs no destructor: the failed connection is let go here.
    const std::string reason = Reason(Conn, this->Url);
    PQfinish(Conn);
    throw EStoreError("Can not open the message store " + Shown + ": " + reason);
}

TPgConnection::~TPgConnection() { PQfinish(Conn); }

void TPgConnection::Open()
{
    // PQfinish accepts null, as on the first open. Prepared statements belong to the server
    // session that ends here, so their names are forgotten with it.
    PQfinish(Conn);
    Prepared.clear();
    Conn = PQconnectdb(Url.c_str());
    Shown = Destination(Conn, Url);
    if (PQstatus(Conn) == CONNECTION_OK) {
        PQsetClientEncoding(Conn, "UTF8");
        // Notices (an IF NOT EXISTS that found the table) are not for the gateway's output.
        PQclear(PQexec(Conn, "SET TIME ZONE 'UTC'; SET client_min_messages = warning"));
        BackOffMs = 0;
        return;
    }
    // The delay goes 100, 200, 400, 800, 1600, 3200 and then stays at 5000 ms: the first failure
    // doubles 0, which the clamp lifts to 100. A successful open sets it back to 0.
    BackOffMs = std::clamp(BackOffMs * 2, FirstBackOffMs, LongestBackOffMs);
    RetryAtMs = MonotonicMs() + BackOffMs;
}

void TPgConnection::EnsureOpen()
{
    if (PQstatus(Conn) == CONNECTION_OK)
        return;
    // Before RetryAtMs no attempt is made and the statement fails at once, so callers are not held
    // up by a connect each time while the server is down.
    if (MonotonicMs() >= RetryAtMs)
        Open();
    if (PQstatus(Conn) != CONNECTION_OK)
        Fail("reach the database", Reason(Conn, Url));
}

void TPgConnection::Fail(const std::string& Doing, const std::string& Reason) const
{
    throw EStoreError("Message store " + Shown + ": can not " + Doing + ": " + Reason);
}

namespace {

std::vector<const char*> ValuesOf(const TPgParams& Params)
{
    // The pointers lead into the strings of Params, so it must stay alive and unchanged until the
    // statement is sent.
    std::vector<const char*> values;
    for (const std::optional<std::string>& value : Params.Values())
        values.push_back(value ? value->c_str() : nullptr);
    return values;
}

} // namespace

void TPgConnection::Check(const TPgResult& Result, const std::string& Sql)
{
    const ExecStatusType status = PQresultStatus(Result.Handle());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return;
    // A connection lost just now may be opened again by the next statement at once, without
    // waiting for an earlier retry time.
    if (PQstatus(Conn) != CONNECTION_OK)
        RetryAtMs = 0;
    // Only the start of the statement is quoted, up to the first space from position 20 on.
    Fail("run " + Sql.substr(0, Sql.find(' ', 20)), Reason(Conn, Url));
}

TPgResult TPgConnection::Exec(const std::string& Sql)
{
    EnsureOpen();
    std::string sql;
    // Deferred is emptied before sending, so a failure does not bring the same statements back
    // later. PQexec returns a single result for the whole text, that of the last statement it ran.
    for (const std::string& deferred : std::exchange(Deferred, {}))
        sql += deferred + "; ";
    sql += Sql;
    TPgResult result(PQexec(Conn, sql.c_str()));
    Check(result, sql);
    NoteCommit(result);
    return result;
}

void TPgConnection::Defer(const std::string& Sql) { Deferred.push_back(Sql); }

bool TPgConnection::InTransaction() const { return PQtransactionStatus(Conn) != PQTRANS_IDLE; }

const std::string& TPgConnection::PreparedName(const std::string& Sql)
{
    if (const auto known = Prepared.find(Sql); known != Prepared.end())
        return known->second;
    // Names run q1, q2 and so on. Entries leave the map only all together in Open, so its size
    // plus one is a free name on this connection.
    std::string name = "q";
    name += std::to_string(Prepared.size() + 1);
    Check(TPgResult(PQprepare(Conn, name.c_str(), PostgresPlaceholders(Sql).c_str(), 0, nullptr)), Sql);
    // Remembered only after Check has passed, so a statement that failed to prepare is prepared
    // anew next time.
    return Prepared.emplace(Sql, name).first->second;
}

TPgResult TPgConnection::ExecPrepared(const std::string& Sql, const TPgParams& Params)
{
    EnsureOpen();
    const std::vector<const char*> values = ValuesOf(Params);
    const std::string& name = PreparedName(Sql);
    TPgResult result = Deferred.empty() ? TPgResult(PQexecPrepared(Conn, name.c_str(), static_cast<int>(values.size()),
                                                                   values.data(), nullptr, nullptr, 0))
                                        : PipelineAfterDeferred(name, values);
    Check(result, Sql);
    NoteCommit(result);
    return result;
}

TPgResult TPgConnection::PipelineAfterDeferred(const std::string& Name, const std::vector<const char*>& Values)
{
    const std::vector<std::string> deferred = std::exchange(Deferred, {});
    bool sent = PQenterPipelineMode(Conn) == 1;
    for (const std::string& sql : deferred)
        sent = sent && PQsendQueryParams(Conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && PQsendQueryPrepared(Conn, Name.c_str(), static_cast<int>(Values.size()), Values.data(), nullptr,
                                       nullptr, 0) == 1;
    sent = sent && PQpipelineSync(Conn) == 1;
    // Conn becomes null so that EnsureOpen sees no open connection; the reason has to be read
    // before PQfinish frees it.
    if (!sent) {
        // The connection is in no state to go on: the next transaction opens another.
        const std::string reason = Reason(Conn, Url);
        PQfinish(Conn);
        Conn = nullptr;
        RetryAtMs = 0;
        Fail("send " + deferred.front(), reason);
    }
    // Each statement's result, then the end of its results; after them the pipeline's end.
    std::optional<TPgResult> answer;
    // With two deferred statements the loop reads three answers, n = 0 to 2. If the first fails,
    // its result is kept and the two aborted ones after it are dropped; if none fails, the one at
    // n = 2 is the answer.
    for (size_t n = 0; n <= deferred.size(); ++n) {
        TPgResult result(PQgetResult(Conn));
        while (pg_result* rest = PQgetResult(Conn))
            PQclear(rest);
        const ExecStatusType status = PQresultStatus(result.Handle());
        if (!answer && (n == deferred.size() || (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)))
            answer = result;
    }
    // The sync point has a result of its own, which must be read before libpq lets the connection
    // leave pipeline mode.
    PQclear(PQgetResult(Conn));
    PQexitPipelineMode(Conn);
    return *answer;
}

void TPgConnection::NotifyCommits(TChangeSignal& Signal, std::string Channel)
{
    Commits = &Signal;
    CommitChannel = std::move(Channel);
}

void TPgConnection::NoteCommit(const TPgResult& Result)
{
    if (!Commits)
        return;
    // The tag is tested besides the count because a SELECT reports a count too.
    const std::string_view tag = PQcmdStatus(Result.Handle());
    if (Result.Affected() > 0 && (tag.starts_with("INSERT") || tag.starts_with("UPDATE") || tag.starts_with("DELETE")))
        Wrote = true;
    // Inside an open transaction the write is only remembered; listeners told now would not yet
    // see the rows.
    if (!Wrote || PQtransactionStatus(Conn) != PQTRANS_IDLE)
        return;
    Wrote = false;
    // The server answers the COMMIT of a failed transaction with the tag ROLLBACK, so that case
    // notifies nobody either.
    if (tag != "ROLLBACK")
        Commits->Notify();
}

// NOTIFY is sent before COMMIT, in the transaction, so the server delivers it only if the commit
// succeeds. The channel goes into the text as it is and has to be a plain identifier.
void TPgConnection::Commit() { Exec(Commits && Wrote ? "NOTIFY " + CommitChannel + "; COMMIT" : "COMMIT"); }

int TPgConnection::Socket() const { return PQsocket(Conn); }

std::vector<std::string> TPgConnection::Notifications()
{
    // Takes in what has already arrived without waiting for more; waiting is done on Socket.
    if (PQconsumeInput(Conn) == 0)
        Fail("read notifications", Reason(Conn, Url));
    std::vector<std::string> channels;
    while (PGnotify* notify = PQnotifies(Conn)) {
        channels.emplace_back(notify->relname);
        PQfreemem(notify);
    }
    return channels;
}

TPgTransaction::TPgTransaction(TPgConnection& Connection) : Connection(Connection) { Connection.Exec("BEGIN"); }

TPgTransaction::~TPgTransaction()
{
    // Done is set only after Commit has returned, so a commit that throws still leads to a
    // ROLLBACK. The catch keeps a store error from leaving the destructor, which would end the
    // process.
    if (!Done)
        try {
            Connection.Exec("ROLLBACK");
        } catch (const EStoreError&) {
            // A lost connection rolled the transaction back already.
        }
}

void TPgTransaction::Commit()
{
    Connection.Commit();
    Done = true;
}
