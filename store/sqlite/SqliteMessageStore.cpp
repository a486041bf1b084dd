/*
 * Keeps messages, their parts, attempts, delivery reports and events in one SQLite database,
 * through a single connection that the public methods share under Lock. A message is claimed under
 * a lease, and the writes that follow for it check that lease in their WHERE clause, so a claimer
 * that lost it changes nothing. Methods that write several rows do so in one transaction, which
 * rolls back unless it reaches Commit. Helpers such as ClaimIn, WritePart, ApplyReport and Load
 * take neither the lock nor a transaction of their own and rely on the caller for both. The row
 * readers go by column position, so they and the column lists must change together.
 */
#include "store/sqlite/SqliteMessageStore.h"

#include "store/DeliveryRule.h"
#include "store/OptionalNumbers.h"
#include "store/Reassembly.h"
#include "store/StoreColumns.h"
#include "store/sqlite/SqliteSchema.h"

namespace {

// A name this program does not know throws rather than falling back to some state, so a row is
// never handled under a wrong one.
TMessageState StateColumn(const TSqliteStatement& Row, int Column)
{
    const std::string name = Row.Text(Column);
    const std::optional<TMessageState> state = MessageStateFromName(name);
    if (!state)
        throw EStoreError("Message store: unknown message state '" + name + "'");
    return *state;
}

// A row of MessageColumns.
TStoredMessage ReadMessage(const TSqliteStatement& Row)
{
    // Columns 0 to 19 are read by position; a column added to MessageColumns anywhere but at its
    // end shifts those after it.
    TStoredMessage m;
    m.Id = Row.Integer(0);
    m.Outgoing = Row.Integer(1) != 0;
    m.Number = Row.Text(2);
    m.Text = Row.Text(3);
    m.State = StateColumn(Row, 4);
    m.Priority = static_cast<int>(Row.Integer(5));
    m.Report = Row.Integer(6) != 0;
    m.CreatedMs = Row.Integer(7);
    m.UpdatedMs = Row.Integer(8);
    m.ValidUntilMs = Row.OptionalInteger(9);
    m.NextAttemptMs = Row.Integer(10);
    m.Attempts = static_cast<int>(Row.Integer(11));
    m.Route = static_cast<int>(Row.Integer(12));
    m.PartCount = static_cast<int>(Row.Integer(13));
    m.Reference = OptionalInt(Row.OptionalInteger(14));
    m.Resumed = Row.Integer(15) != 0;
    m.LastError = Row.Text(16);
    m.CentreMs = Row.OptionalInteger(17);
    m.ClientRef = Row.Text(18);
    m.Complete = Row.Integer(19) != 0;
    return m;
}

// ReceivedPartColumns of Row, from its column First on.
TReceivedPart ReadReceivedPart(const TSqliteStatement& Row, int First)
{
    TReceivedPart p;
    p.Sender = Row.Text(First);
    p.Reference = OptionalInt(Row.OptionalInteger(First + 1));
    p.Count = static_cast<int>(Row.Integer(First + 2));
    p.Sequence = static_cast<int>(Row.Integer(First + 3));
    p.Text = Row.Text(First + 4);
    p.Route = static_cast<int>(Row.Integer(First + 5));
    p.CentreMs = Row.OptionalInteger(First + 6);
    p.ReceivedMs = Row.Integer(First + 7);
    return p;
}

// The rows of Query, which selects the id and then ReceivedPartColumns.
std::vector<TSqlMessageStore::TPartRow> ReadPartRows(TSqliteStatement& Query)
{
    // Stepping to the end also resets the query, so it holds no read open once the rows are
    // copied.
    std::vector<TSqlMessageStore::TPartRow> rows;
    while (Query.Step())
        rows.push_back({Query.Integer(0), ReadReceivedPart(Query, 1)});
    return rows;
}

// A row of EventColumns.
TEventRecord ReadEvent(const TSqliteStatement& Row)
{
    TEventRecord e;
    e.Id = Row.Integer(0);
    e.Delivery = Row.Text(1);
    const std::string kind = Row.Text(2);
    const std::optional<TEventKind> known = EventKindFromName(kind);
    if (!known)
        throw EStoreError("Message store: unknown event kind '" + kind + "'");
    e.Kind = *known;
    e.MessageId = Row.Integer(3);
    e.State = StateColumn(Row, 4);
    // Text gives an empty string for NULL too, so an event without an earlier state leaves
    // Previous unset instead of failing in StateColumn.
    if (!Row.Text(5).empty())
        e.Previous = StateColumn(Row, 5);
    e.Route = static_cast<int>(Row.Integer(6));
    e.Error = Row.Text(7);
    e.CreatedMs = Row.Integer(8);
    e.Attempts = static_cast<int>(Row.Integer(9));
    return e;
}

// ReportColumns of Row, from its column First on.
TReportRecord ReadReport(const TSqliteStatement& Row, int First)
{
    TReportRecord r;
    r.Id = Row.Integer(First);
    r.Route = static_cast<int>(Row.Integer(First + 1));
    r.Reference = static_cast<int>(Row.Integer(First + 2));
    r.Recipient = Row.Text(First + 3);
    r.CentreMs = Row.OptionalInteger(First + 4);
    r.DischargeMs = Row.OptionalInteger(First + 5);
    r.Status = static_cast<int>(Row.Integer(First + 6));
    r.ReceivedMs = Row.Integer(First + 7);
    r.MessageId = Row.Integer(First + 8);
    r.PartNo = static_cast<int>(Row.Integer(First + 9));
    return r;
}

// Reads the parts in part order, each with the report that last moved its delivery. The join is a
// LEFT JOIN, so a part without a report still gives its row, with NULL in the report's columns.
std::vector<TPartRecord> ReadParts(TSqliteDatabase& Db, int64_t Id)
{
    TSqliteStatement rows(Db, std::string("SELECT p.part_no, p.part_count, p.reference, p.state, p.route, "
                                          "p.phone_reply, p.updated_ms, p.phone_ref, coalesce(p.delivery, ''), ") +
                                  ReportColumns +
                                  " FROM parts p LEFT JOIN reports r ON r.id = p.report_id "
                                  "WHERE p.message_id = ? ORDER BY p.part_no");
    rows.Bind(1, Id);
    std::vector<TPartRecord> parts;
    while (rows.Step()) {
        TPartRecord p;
        p.MessageId = Id;
        p.PartNo = static_cast<int>(rows.Integer(0));
        p.PartCount = static_cast<int>(rows.Integer(1));
        p.Reference = OptionalInt(rows.OptionalInteger(2));
        const std::string state = rows.Text(3);
        const std::optional<TPartState> known = PartStateFromName(state);
        if (!known)
            throw EStoreError("Message store: unknown part state '" + state + "'");
        p.State = *known;
        p.Route = static_cast<int>(rows.Integer(4));
        p.PhoneReply = rows.Text(5);
        p.UpdatedMs = rows.Integer(6);
        p.PhoneRef = OptionalInt(rows.OptionalInteger(7));
        p.Delivery = PartDeliveryFromName(rows.Text(8));
        // Columns 0 to 8 belong to the part and the report starts at 9 with its id. That id is
        // NULL only when the join found no report, so it decides whether there is one to read.
        if (rows.OptionalInteger(9))
            p.Report = ReadReport(rows, 9);
        parts.push_back(std::move(p));
    }
    return parts;
}

std::vector<TAttemptRecord> ReadAttempts(TSqliteDatabase& Db, int64_t Id)
{
    TSqliteStatement rows(Db, "SELECT attempt_no, route, started_ms, ended_ms, error "
                              "FROM attempts WHERE message_id = ? ORDER BY attempt_no");
    rows.Bind(1, Id);
    std::vector<TAttemptRecord> attempts;
    while (rows.Step())
        attempts.push_back({Id, static_cast<int>(rows.Integer(0)), static_cast<int>(rows.Integer(1)),
                            rows.Integer(2), rows.OptionalInteger(3), rows.Text(4)});
    return attempts;
}

// "(substr(digits, 1, ?2) = ?3 OR ...)" for Count prefixes, numbered from First on, so that
// one statement may name them twice.
std::string PrefixCondition(size_t Count, int First)
{
    // Each prefix takes two numbers, its length and then its text. Count 2 and First 2 give
    // "(substr(digits, 1, ?2) = ?3 OR substr(digits, 1, ?4) = ?5)". Count 0 would give "()", which
    // is no SQL, so ClaimIn and QueuedFor return early when there are no prefixes.
    std::string condition = "(";
    for (size_t i = 0; i < Count; ++i) {
        const int length = First + 2 * static_cast<int>(i);
        condition += (i ? " OR " : "") + std::string("substr(digits, 1, ?") + std::to_string(length) + ") = ?" +
                     std::to_string(length + 1);
    }
    return condition + ")";
}

// Binds the parameters of PrefixCondition from index First on.
void BindPrefixes(TSqliteStatement& Statement, int First, const std::vector<std::string>& Prefixes)
{
    // Must follow the numbering of PrefixCondition: prefixes "49" and "431" from First 2 on bind
    // 2, "49", 3 and "431" to ?2 to ?5.
    int index = First;
    for (const std::string& prefix : Prefixes) {
        Statement.Bind(index++, static_cast<int64_t>(prefix.size()));
        Statement.Bind(index++, prefix);
    }
}

// The most urgent claimable message of one state, as a claim's branch: "+outgoing" keeps the
// planner on messages_by_state, whose order is the claim's, rather than on
// messages_by_direction, which would scan every message ever sent.
std::string ClaimBranch(const char* StateCondition, size_t Prefixes)
{
    // The inner SELECT is wrapped because SQLite takes no ORDER BY or LIMIT on a single arm of a
    // UNION ALL. The prefixes start at ?2, since ?1 is the claim's time, and both branches name
    // the same numbers, so ClaimIn binds them once.
    return std::string("SELECT id, priority FROM (SELECT id, priority FROM messages WHERE +outgoing = 1 AND ") +
           StateCondition + " AND " + PrefixCondition(Prefixes, 2) + " ORDER BY priority DESC, id LIMIT 1)";
}

void UseWalJournal(TSqliteDatabase& Db)
{
    TSqliteStatement wal(Db, "PRAGMA journal_mode = WAL");
    wal.Step();
    if (wal.Text(0) != "wal")
        throw EStoreError("Message store " + Db.Path() + ": can not use the WAL journal (" + wal.Text(0) + ")");
}

} // namespace

TSqliteMessageStore::TSqliteMessageStore(const std::string& Path) : Db(Path)
{
    UseWalJournal(Db);
    Db.NotifyCommits(CommitSignal);
    Db.Execute("PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON");
    MigrateSqliteSchema(Db);
}

// Stores the whole batch or, when anything throws, none of it. The results stand in the order of
// Messages, one for each. A message whose token and client reference match a stored row is not
// inserted again: its result carries the id and current state of that row and is marked as
// existing. This also works within one batch, because the lookup sees rows inserted earlier in the
// same transaction.
std::vector<TSubmitted> TSqliteMessageStore::Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    // Declared first so that it is released last: the statements are given back and an uncommitted
    // transaction is rolled back while other threads are still kept off the connection. The other
    // methods keep the same order.
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    TSqliteStatement earlier(Db, "SELECT id, state FROM messages WHERE token_name = ? AND client_ref = ?");
    TSqliteStatement insert(Db, "INSERT INTO messages (outgoing, number, digits, text, state, priority, report, "
                                "created_ms, updated_ms, valid_until_ms, next_attempt_ms, token_name, client_ref) "
                                "VALUES (1, ?, ?, ?, 'queued', ?, ?, ?, ?, ?, ?, NULLIF(?, ''), NULLIF(?, ''))");
    std::vector<TSubmitted> submitted;
    for (const TNewMessage& m : Messages) {
        if (!m.ClientRef.empty()) {
            earlier.Bind(1, m.Token).Bind(2, m.ClientRef);
            const bool found = earlier.Step();
            // The columns are copied before Run moves the statement on, as they can be read only
            // while it stands on a row.
            const TSubmitted existing{found ? earlier.Integer(0) : 0, found ? StateColumn(earlier, 1) : TMessageState::Queued,
                                      true};
            earlier.Run();
            if (found) {
                submitted.push_back(existing);
                continue;
            }
        }
        insert.Bind(1, m.Number).Bind(2, NumberDigits(m.Number)).Bind(3, m.Text).Bind(4, int64_t{m.Priority});
        // next_attempt_ms is set to NowMs, so the message can be claimed at once: ClaimIn takes
        // queued messages with next_attempt_ms <= now.
        insert.Bind(5, int64_t{m.Report}).Bind(6, NowMs).Bind(7, NowMs).Bind(8, m.ValidUntilMs).Bind(9, NowMs);
        insert.Bind(10, m.Token).Bind(11, m.ClientRef);
        insert.Run();
        // The id must be read before another insert on this connection replaces it; Lock keeps
        // other threads from making one in between.
        submitted.push_back({Db.LastInsertId(), TMessageState::Queued, false});
    }
    transaction.Commit();
    return submitted;
}

// Writes a message that is already finished, so it never passes through the queue or a lease.
// PhoneReply becomes its last_error only when it failed. A received message gets its row alone,
// while an outgoing one also gets parts and an attempt in the same transaction.
int64_t TSqliteMessageStore::Record(const TFinishedMessage& Message, int64_t NowMs)
{
    const bool failed = Message.State == TMessageState::Failed;
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    TSqliteStatement insert(Db, "INSERT INTO messages (outgoing, number, digits, text, state, created_ms, "
                                "updated_ms, next_attempt_ms, attempts, route, part_count, last_error, centre_ms) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, int64_t{Message.Outgoing}).Bind(2, Message.Number).Bind(3, NumberDigits(Message.Number));
    insert.Bind(4, Message.Text).Bind(5, std::string(MessageStateName(Message.State))).Bind(6, NowMs);
    // Parameter 9 is attempts: Outgoing gives 1 for a sent message, agreeing with the single
    // attempt row RecordFinishedSend adds, and 0 for a received one.
    insert.Bind(7, NowMs).Bind(8, NowMs).Bind(9, int64_t{Message.Outgoing}).Bind(10, int64_t{Message.Route});
    insert.Bind(11, int64_t{Message.PartCount}).Bind(12, failed ? Message.PhoneReply : std::string());
    insert.Bind(13, Message.CentreMs);
    insert.Run();
    const int64_t id = Db.LastInsertId();
    if (Message.Outgoing)
        RecordFinishedSend(id, Message, NowMs);
    transaction.Commit();
    return id;
}

// The parts and the one attempt of a finished send, inside Record's transaction.
void TSqliteMessageStore::RecordFinishedSend(int64_t Id, const TFinishedMessage& Message, int64_t NowMs)
{
    // The outcome is known only for the message as a whole, so every part gets the same state and
    // reply: 3 parts of a failed message become 3 refused rows. A PartCount of 0 writes no parts
    // but still the attempt.
    const bool failed = Message.State == TMessageState::Failed;
    const char* partState = PartStateName(failed ? TPartState::Refused : TPartState::Submitted);
    TSqliteStatement part(Db, "INSERT INTO parts (message_id, part_no, part_count, state, route, phone_reply, "
                              "updated_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int n = 1; n <= Message.PartCount; ++n) {
        part.Bind(1, Id).Bind(2, int64_t{n}).Bind(3, int64_t{Message.PartCount}).Bind(4, std::string(partState));
        part.Bind(5, int64_t{Message.Route}).Bind(6, Message.PhoneReply).Bind(7, NowMs);
        part.Run();
    }
    TSqliteStatement attempt(Db, "INSERT INTO attempts (message_id, attempt_no, route, started_ms, ended_ms, error) "
                                 "VALUES (?, 1, ?, ?, ?, ?)");
    attempt.Bind(1, Id).Bind(2, int64_t{Message.Route}).Bind(3, NowMs).Bind(4, NowMs);
    attempt.Bind(5, failed ? Message.PhoneReply : std::string());
    attempt.Run();
}

// Claim, inside the caller's transaction.
std::optional<TMessageDetail> TSqliteMessageStore::ClaimIn(const TClaimRequest& Request)
{
    if (Request.Prefixes.empty())
        return std::nullopt;
    const size_t prefixes = Request.Prefixes.size();
    // ?1 is the time and the prefixes take two numbers each from ?2 on. With 2 prefixes they use
    // ?2 to ?5 and next is 6, so the lease's owner is ?6, its end ?7 and the route ?8.
    const int next = 2 + 2 * static_cast<int>(prefixes);
    const std::string n = std::to_string(next);
    // Picks and leases in one UPDATE. Each branch offers at most one candidate, a queued message
    // that is due or a sending one whose lease ran out, and the outer ORDER BY takes the higher
    // priority, then the lower id. A lease taken at 1000 for 500 ms ends at 1500 and is up for
    // another claimer from 1501 on, as the comparison is strict. RETURNING gives the row as
    // updated, with attempts already counted up.
    TSqliteStatement lease(
        Db, "UPDATE messages SET state = 'sending', lease_owner = ?" + n + ", lease_until_ms = ?" +
                std::to_string(next + 1) + ", attempts = attempts + 1, route = ?" + std::to_string(next + 2) +
                ", updated_ms = ?1 WHERE id = (SELECT id FROM (" +
                ClaimBranch("state = 'queued' AND next_attempt_ms <= ?1 AND "
                            "(valid_until_ms IS NULL OR valid_until_ms > ?1)",
                            prefixes) +
                " UNION ALL " + ClaimBranch("state = 'sending' AND lease_until_ms < ?1", prefixes) +
                ") ORDER BY priority DESC, id LIMIT 1) RETURNING " + MessageColumns);
    lease.Bind(1, Request.NowMs);
    BindPrefixes(lease, 2, Request.Prefixes);
    lease.Bind(next, Request.Claimer).Bind(next + 1, Request.NowMs + Request.LeaseMs);
    lease.Bind(next + 2, int64_t{Request.Route});
    if (!lease.Step())
        return std::nullopt;
    TMessageDetail claimed{ReadMessage(lease), {}, {}, {}};
    // Finishes the UPDATE before more statements run; the returned row was copied into claimed
    // just above.
    lease.Run();
    const TStoredMessage& m = claimed.Message;
    TSqliteStatement attempt(Db, "INSERT INTO attempts (message_id, attempt_no, route, started_ms) "
                                 "VALUES (?, ?, ?, ?)");
    // attempt_no is the count after the update, so a first claim writes attempt 1. EndAttemptIn
    // and MatchEarlyReports find the running attempt by this same equality with the message's
    // attempts.
    attempt.Bind(1, m.Id).Bind(2, int64_t{m.Attempts}).Bind(3, int64_t{m.Route}).Bind(4, Request.NowMs).Run();
    // A first claim has no parts recorded (each record sets part_count) and no other attempt.
    if (m.PartCount > 0)
        claimed.Parts = ReadParts(Db, m.Id);
    // A first claim builds its one attempt in memory and saves a query; later claims read the
    // earlier attempts and the row just inserted.
    claimed.Attempts = m.Attempts > 1 ? ReadAttempts(Db, m.Id) : std::vector{FirstAttempt(m, Request.NowMs)};
    return claimed;
}

// The part and its message's part count and reference, inside the caller's transaction;
// false, with nothing written, when Claimer does not hold the message's lease.
bool TSqliteMessageStore::WritePart(const TPartRecord& Part, const std::string& Claimer)
{
    const std::optional<int64_t> reference = OptionalInt64(Part.Reference);
    // This UPDATE is also the lease check: it matches no row when the message left 'sending' or
    // another claimer holds it. It must therefore come before the part is written.
    TSqliteStatement message(Db, "UPDATE messages SET part_count = ?, reference = ?, updated_ms = ? "
                                 "WHERE id = ? AND state = 'sending' AND lease_owner = ?");
    message.Bind(1, int64_t{Part.PartCount}).Bind(2, reference).Bind(3, Part.UpdatedMs).Bind(4, Part.MessageId);
    message.Bind(5, Claimer).Run();
    // Changes tells of the last write on the connection, so it is read before the INSERT below.
    if (Db.Changes() != 1)
        return false;
    // Whether the message asked for reports comes from its row, whoever records the part.
    TSqliteStatement part(Db, "INSERT INTO parts (message_id, part_no, part_count, reference, state, route, "
                              "phone_reply, updated_ms, phone_ref, reports_asked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                              "(SELECT report FROM messages WHERE id = ?1)) "
                              "ON CONFLICT (message_id, part_no) DO UPDATE SET part_count = excluded.part_count, "
                              "reference = excluded.reference, state = excluded.state, route = excluded.route, "
                              "phone_reply = excluded.phone_reply, updated_ms = excluded.updated_ms, "
                              "phone_ref = excluded.phone_ref");
    // The nine plain question marks are ?1 to ?9, and the subquery's ?1 is the message id again.
    // Recording the same part a second time updates its row, but leaves reports_asked and any
    // delivery or report already set on it as they are.
    part.Bind(1, Part.MessageId).Bind(2, int64_t{Part.PartNo}).Bind(3, int64_t{Part.PartCount});
    part.Bind(4, reference).Bind(5, std::string(PartStateName(Part.State))).Bind(6, int64_t{Part.Route});
    part.Bind(7, Part.PhoneReply).Bind(8, Part.UpdatedMs).Bind(9, OptionalInt64(Part.PhoneRef)).Run();
    return true;
}

// The unmatched reports on Part's route for its phone reference and its message's number
// that came since its attempt started, oldest first, matched to it.
std::vector<TDeliveryChange> TSqliteMessageStore::MatchEarlyReports(const TPartRecord& Part)
{
    // PhoneRef is dereferenced below, so TakesEarlyReports must refuse a part that has none.
    if (!TakesEarlyReports(Part))
        return {};
    // The join on attempt_no = m.attempts finds the running attempt, and reports received before
    // it started are passed over, so one meant for an earlier use of the same reference is not
    // taken for this part.
    TSqliteStatement early(Db, std::string("SELECT ") + ReportColumns +
                                   " FROM reports r JOIN messages m ON m.id = ?1 JOIN attempts a ON "
                                   "a.message_id = m.id AND a.attempt_no = m.attempts WHERE r.message_id IS NULL "
                                   "AND r.route = ?2 AND r.reference = ?3 AND r.digits = m.digits AND m.report = 1 "
                                   "AND r.received_ms >= a.started_ms ORDER BY r.id");
    early.Bind(1, Part.MessageId).Bind(2, int64_t{Part.Route}).Bind(3, int64_t{*Part.PhoneRef});
    // The rows are collected before any is applied, because ApplyReport sets message_id in
    // reports, the very column this query selects by.
    std::vector<TReportRecord> reports;
    while (early.Step())
        reports.push_back(ReadReport(early, 0));
    std::vector<TDeliveryChange> matched;
    for (const TReportRecord& report : MatchedTo(std::move(reports), Part))
        matched.push_back(ApplyReport(report, Part.UpdatedMs));
    return matched;
}

// Report, matched to its part, written with what it does (ReportOnPart), inside the
// caller's transaction.
TDeliveryChange TSqliteMessageStore::ApplyReport(const TReportRecord& Report, int64_t NowMs)
{
    // Links the report first, then loads the message and lets ReportOnPart decide what follows.
    // The part does not point at this report yet, so the loaded detail shows its delivery as it
    // was before. A report that neither moves the part nor settles the message stays linked and
    // changes nothing else.
    TSqliteStatement match(Db, "UPDATE reports SET message_id = ?, part_no = ? WHERE id = ?");
    match.Bind(1, Report.MessageId).Bind(2, int64_t{Report.PartNo}).Bind(3, Report.Id).Run();
    std::optional<TMessageDetail> detail = Load(Report.MessageId);
    if (!detail)
        throw EStoreError("Message store " + Db.Path() + ": the message of a matched report vanished");
    const TDeliveryChange change = ReportOnPart(*detail, Report);
    if (change.Moved) {
        TSqliteStatement part(Db, "UPDATE parts SET delivery = ?, report_id = ? WHERE message_id = ? AND part_no = ?");
        part.Bind(1, std::string(PartDeliveryName(*change.Delivery))).Bind(2, Report.Id).Bind(3, Report.MessageId);
        part.Bind(4, int64_t{Report.PartNo}).Run();
    }
    if (change.Settled)
        WriteSettled(*change.Settled, NowMs);
    return change;
}

// The CASE replaces last_error with the reason only for an undelivered message; in other states
// the error already stored is kept, whatever Reason holds.
void TSqliteMessageStore::WriteSettled(const TSettledMessage& Settled, int64_t NowMs)
{
    const bool undelivered = Settled.State == TMessageState::Undelivered;
    TSqliteStatement message(Db, "UPDATE messages SET state = ?, last_error = CASE WHEN ? THEN ? ELSE last_error END, "
                                 "updated_ms = ? WHERE id = ?");
    message.Bind(1, std::string(MessageStateName(Settled.State))).Bind(2, int64_t{undelivered});
    message.Bind(3, Settled.Reason).Bind(4, NowMs).Bind(5, Settled.Id).Run();
}

// Stores the report in any case, then looks for the part it belongs to. Without one the report
// stays unmatched, where MatchEarlyReports can find it once the part is recorded. Both steps share
// a transaction, so a failure while applying the report also takes back its row.
TDeliveryChange TSqliteMessageStore::RecordReport(const TReportRecord& Report, int64_t WindowMs)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    TSqliteStatement insert(Db, "INSERT INTO reports (route, reference, recipient, digits, centre_ms, discharge_ms, "
                                "status, received_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, int64_t{Report.Route}).Bind(2, int64_t{Report.Reference}).Bind(3, Report.Recipient);
    insert.Bind(4, NumberDigits(Report.Recipient)).Bind(5, Report.CentreMs).Bind(6, Report.DischargeMs);
    insert.Bind(7, int64_t{Report.Status}).Bind(8, Report.ReceivedMs).Run();
    // The ids the caller passed are overwritten: the report gets the id of its new row and counts
    // as unmatched until a part is found.
    TReportRecord stored = Report;
    stored.Id = Db.LastInsertId();
    stored.MessageId = 0;
    stored.PartNo = 0;
    // Several parts may carry the same route and reference, so the one updated last wins, with the
    // higher message id and part number breaking ties. The window bounds how old it may be: a
    // report received at 100000 with WindowMs 60000 matches parts updated at 40000 or later.
    TSqliteStatement part(Db, "SELECT p.message_id, p.part_no FROM parts p JOIN messages m ON m.id = p.message_id "
                              "WHERE p.route = ? AND p.phone_ref = ? AND p.reports_asked = 1 AND p.state = 'submitted' "
                              "AND p.updated_ms >= ? AND m.outgoing = 1 AND m.report = 1 AND m.digits = ? "
                              "ORDER BY p.updated_ms DESC, p.message_id DESC, p.part_no DESC LIMIT 1");
    part.Bind(1, int64_t{Report.Route}).Bind(2, int64_t{Report.Reference}).Bind(3, Report.ReceivedMs - WindowMs);
    part.Bind(4, NumberDigits(Report.Recipient));
    TDeliveryChange change{stored, {}, 0, std::nullopt, false, std::nullopt};
    if (part.Step()) {
        stored.MessageId = part.Integer(0);
        stored.PartNo = static_cast<int>(part.Integer(1));
        change = ApplyReport(stored, Report.ReceivedMs);
    }
    transaction.Commit();
    return change;
}

// Newest first. ?1 is used twice but bound once; when NumberDigits gives an empty string the
// number condition falls away and reports of every recipient are listed.
std::vector<TReportRecord> TSqliteMessageStore::UnmatchedReports(const std::string& Number, int Limit)
{
    std::lock_guard hold(Lock);
    TSqliteStatement rows(Db, std::string("SELECT ") + ReportColumns +
                                  " FROM reports r WHERE r.message_id IS NULL AND (?1 = '' OR r.digits = ?1) "
                                  "ORDER BY r.id DESC LIMIT ?2");
    rows.Bind(1, NumberDigits(Number)).Bind(2, int64_t{Limit});
    std::vector<TReportRecord> reports;
    while (rows.Step())
        reports.push_back(ReadReport(rows, 0));
    return reports;
}

// A single UPDATE commits by itself, so it needs no explicit transaction. False means that Claimer
// no longer holds the lease and nothing was marked.
bool TSqliteMessageStore::MarkResumed(int64_t MessageId, const std::string& Claimer)
{
    std::lock_guard hold(Lock);
    TSqliteStatement(Db, "UPDATE messages SET resumed = 1 WHERE id = ? AND state = 'sending' AND lease_owner = ?")
        .Bind(1, MessageId)
        .Bind(2, Claimer)
        .Run();
    return Db.Changes() == 1;
}

// EndAttempt after its last part, inside the caller's transaction.
bool TSqliteMessageStore::EndAttemptIn(const TAttemptEnd& End)
{
    // The delete comes before the lease is checked, so when this method gives false the caller
    // must not commit. Transact fits that, as it rolls back when Work gives false.
    if (End.UnwrittenPart > 0)
        TSqliteStatement(Db, "DELETE FROM parts WHERE message_id = ? AND part_no = ?")
            .Bind(1, End.MessageId)
            .Bind(2, int64_t{End.UnwrittenPart})
            .Run();
    // Sets the new state and clears the lease together, so the message is at no time in another
    // state with a lease left on it. For a message put back in the queue, RetryAtMs is the
    // earliest time ClaimIn takes it again.
    TSqliteStatement message(Db, "UPDATE messages SET state = ?, last_error = ?, next_attempt_ms = ?, "
                                 "updated_ms = ?, lease_owner = NULL, lease_until_ms = NULL "
                                 "WHERE id = ? AND state = 'sending' AND lease_owner = ?");
    message.Bind(1, std::string(MessageStateName(End.State))).Bind(2, End.Error).Bind(3, End.RetryAtMs);
    message.Bind(4, End.NowMs).Bind(5, End.MessageId).Bind(6, End.Claimer).Run();
    if (Db.Changes() != 1)
        return false;
    // The update above leaves attempts alone, so it still names the attempt that the claim began.
    TSqliteStatement attempt(Db, "UPDATE attempts SET ended_ms = ?, error = ? WHERE message_id = ? AND "
                                 "attempt_no = (SELECT attempts FROM messages WHERE id = ?)");
    attempt.Bind(1, End.NowMs).Bind(2, End.Error).Bind(3, End.MessageId).Bind(4, End.MessageId).Run();
    return true;
}

int TSqliteMessageStore::ReleaseLeases(const std::string& Claimer, int64_t NowMs)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    // The attempts must be closed before the messages are released: their subquery finds the
    // messages by state and lease_owner, which the next UPDATE clears. Attempts that already have
    // an end keep it.
    TSqliteStatement attempts(Db, "UPDATE attempts SET ended_ms = ?1, error = ?3 WHERE ended_ms IS NULL "
                                  "AND message_id IN (SELECT id FROM messages WHERE state = 'sending' AND "
                                  "lease_owner = ?2) AND attempt_no = (SELECT attempts FROM messages m WHERE "
                                  "m.id = message_id)");
    attempts.Bind(1, NowMs).Bind(2, Claimer).Bind(3, std::string(InterruptedAttempt)).Run();
    // next_attempt_ms is now, so another claimer can take them straight away. Their attempts count
    // stays, and the next claim gets the following number.
    TSqliteStatement release(Db, "UPDATE messages SET state = 'queued', next_attempt_ms = ?1, updated_ms = ?1, "
                                 "lease_owner = NULL, lease_until_ms = NULL "
                                 "WHERE state = 'sending' AND lease_owner = ?2");
    release.Bind(1, NowMs).Bind(2, Claimer).Run();
    // Read after the second UPDATE, so it counts messages and not attempts.
    const int released = Db.Changes();
    transaction.Commit();
    return released;
}

// Complements the claim's condition: with valid_until_ms 5000 a queued message can be claimed at
// 4999 and expires at 5000. A NULL limit never satisfies the comparison, so such messages stay,
// and those being sent are left alone.
int TSqliteMessageStore::ExpireOverdue(int64_t NowMs)
{
    std::lock_guard hold(Lock);
    // "+outgoing": the queued messages, not every one ever sent (see ClaimBranch).
    TSqliteStatement expire(Db, "UPDATE messages SET state = 'expired', updated_ms = ?1, "
                                "last_error = 'validity period passed' "
                                "WHERE +outgoing = 1 AND state = 'queued' AND valid_until_ms <= ?1");
    expire.Bind(1, NowMs).Run();
    return Db.Changes();
}

// Only a queued message can be cancelled; the state is tested in the UPDATE itself, so a claim can
// not slip in between test and write. If no row changed, the second query tells a message in
// another state from an unknown id, and a received message counts as not found. That path leaves
// the transaction uncommitted, with nothing to lose.
TCancelOutcome TSqliteMessageStore::Cancel(int64_t Id, int64_t NowMs)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    TSqliteStatement cancel(Db, "UPDATE messages SET state = 'cancelled', updated_ms = ? "
                                "WHERE id = ? AND outgoing = 1 AND state = 'queued'");
    cancel.Bind(1, NowMs).Bind(2, Id).Run();
    if (Db.Changes() == 1) {
        transaction.Commit();
        return TCancelOutcome::Cancelled;
    }
    TSqliteStatement known(Db, "SELECT 1 FROM messages WHERE id = ? AND outgoing = 1");
    known.Bind(1, Id);
    return known.Step() ? TCancelOutcome::NotQueued : TCancelOutcome::NotFound;
}

TStoreStatistics TSqliteMessageStore::Statistics()
{
    std::lock_guard hold(Lock);
    TStoreStatistics statistics;
    TSqliteStatement counts(Db, "SELECT outgoing, route, state, count(*) FROM messages GROUP BY outgoing, route, state");
    while (counts.Step())
        statistics.Counts.push_back({counts.Integer(0) != 0, static_cast<int>(counts.Integer(1)), StateColumn(counts, 2),
                                     counts.Integer(3)});
    // An aggregate without GROUP BY gives one row even for an empty queue, with NULL as the
    // minimum, so OldestQueuedMs is then unset.
    TSqliteStatement oldest(Db, "SELECT min(created_ms) FROM messages WHERE state = 'queued'");
    oldest.Step();
    statistics.OldestQueuedMs = oldest.OptionalInteger(0);
    return statistics;
}

// Shows that the database can be written without changing it: the constructor's BEGIN IMMEDIATE
// must get the write lock, and the destructor rolls back. It throws EStoreError when the lock is
// not had within the connection's busy timeout.
void TSqliteMessageStore::Probe()
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
}

// Takes no lock, so that ApplyReport can call it in the middle of a transaction; Find is the entry
// that locks.
std::optional<TMessageDetail> TSqliteMessageStore::Load(int64_t Id)
{
    TSqliteStatement row(Db, std::string("SELECT ") + MessageColumns + " FROM messages WHERE id = ?");
    row.Bind(1, Id);
    if (!row.Step())
        return std::nullopt;
    TMessageDetail detail{ReadMessage(row), ReadParts(Db, Id), ReadAttempts(Db, Id), {}};
    // Only received messages have rows in received_parts that point at them, so the query is
    // spared for outgoing ones.
    if (!detail.Message.Outgoing) {
        TSqliteStatement parts(Db, std::string("SELECT id, ") + ReceivedPartColumns +
                                       " FROM received_parts WHERE message_id = ? ORDER BY part_no, id");
        parts.Bind(1, Id);
        detail.ReceivedParts = PartsOf(ReadPartRows(parts));
    }
    return detail;
}

// Counts every queued message for the prefixes, including those whose next attempt is still ahead,
// so the count may exceed what ClaimIn would give now. The prefixes are numbered from ?1, as this
// statement takes no time.
TQueueSummary TSqliteMessageStore::QueuedFor(const std::vector<std::string>& Prefixes)
{
    if (Prefixes.empty())
        return {};
    std::lock_guard hold(Lock);
    TSqliteStatement count(Db, "SELECT count(*), min(created_ms) FROM messages WHERE +outgoing = 1 AND "
                               "state = 'queued' AND " + PrefixCondition(Prefixes.size(), 1));
    BindPrefixes(count, 1, Prefixes);
    count.Step();
    return {count.Integer(0), count.OptionalInteger(1)};
}

std::optional<TMessageDetail> TSqliteMessageStore::Find(int64_t Id)
{
    std::lock_guard hold(Lock);
    return Load(Id);
}

std::vector<TStoredMessage> TSqliteMessageStore::List(const TMessageFilter& Filter)
{
    std::lock_guard hold(Lock);
    // A newer page takes the ids nearest above its cursor, shown newest first like the rest.
    TSqliteStatement rows(Db, std::string("SELECT * FROM (SELECT ") + MessageColumns +
                                  " FROM messages WHERE (?1 = '' OR state = ?1) AND (?2 = '' OR number = ?2) "
                                  "AND (?3 IS NULL OR id < ?3) AND (?5 IS NULL OR id > ?5) AND (?6 IS NULL OR created_ms >= ?6) "
                                  "AND (?7 IS NULL OR outgoing = ?7) ORDER BY id " +
                                  (Filter.AfterId ? "" : "DESC") + " LIMIT ?4) ORDER BY id DESC");
    // An empty string or NULL switches its condition off. With ids 1 to 10 and Limit 3, AfterId 4
    // makes the inner query take 5, 6, 7 and the outer one show 7, 6, 5; BeforeId 4 gives 3, 2, 1.
    // Only the inner direction depends on the filter, so there are just two statement texts to
    // keep prepared.
    rows.Bind(1, std::string(Filter.State ? MessageStateName(*Filter.State) : ""));
    rows.Bind(2, Filter.Number).Bind(3, Filter.BeforeId).Bind(4, int64_t{Filter.Limit}).Bind(5, Filter.AfterId);
    rows.Bind(6, Filter.SinceMs).Bind(7, Filter.Outgoing ? std::optional<int64_t>(*Filter.Outgoing) : std::nullopt);
    std::vector<TStoredMessage> messages;
    while (rows.Step())
        messages.push_back(ReadMessage(rows));
    return messages;
}

int64_t TSqliteMessageStore::InsertReceivedPart(const TReceivedPart& Part)
{
    // The values follow the order of ReceivedPartColumns, the same that ReadReceivedPart relies
    // on. message_id is not among them; JoinPart sets it when the part goes into a message.
    TSqliteStatement insert(Db, std::string("INSERT INTO received_parts (") + ReceivedPartColumns +
                                    ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    insert.Bind(4, int64_t{Part.Sequence}).Bind(5, Part.Text).Bind(6, int64_t{Part.Route});
    insert.Bind(7, Part.CentreMs).Bind(8, Part.ReceivedMs).Run();
    return Db.LastInsertId();
}

// Gives at most one event of each message, its oldest still open, so a message's events are
// delivered in order. If event 5 waits for a retry, event 7 of the same message is held back
// although due, while other messages go on. An event that is delivered, given up or not newer than
// SinceMs no longer holds back its successors.
std::vector<TEventRecord> TSqliteMessageStore::DueEvents(int64_t NowMs, int64_t SinceMs, int Limit)
{
    std::lock_guard hold(Lock);
    TSqliteStatement rows(Db, std::string("SELECT ") + EventColumns +
                                  " FROM events e WHERE delivered_ms IS NULL AND given_up = 0 AND created_ms > ?2 "
                                  "AND next_attempt_ms <= ?1 AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                                  "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                                  "p.given_up = 0 AND p.created_ms > ?2) ORDER BY id LIMIT ?3");
    rows.Bind(1, NowMs).Bind(2, SinceMs).Bind(3, int64_t{Limit});
    std::vector<TEventRecord> events;
    while (rows.Step())
        events.push_back(ReadEvent(rows));
    return events;
}

// Records a batch of outcomes in one transaction, so it costs one commit and is kept whole or not
// at all. Both outcomes count an attempt. A failed event comes back at RetryAtMs unless GiveUp is
// set, which takes it out of DueEvents and PendingEvents for good.
void TSqliteMessageStore::EndDeliveries(const std::vector<TDeliveryEnd>& Ends)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    TSqliteStatement delivered(Db, "UPDATE events SET delivered_ms = ?, attempts = attempts + 1 WHERE id = ?");
    TSqliteStatement failed(Db, "UPDATE events SET attempts = attempts + 1, next_attempt_ms = ?, last_error = ?, "
                                "given_up = ? WHERE id = ?");
    for (const TDeliveryEnd& end : Ends) {
        if (end.Delivered)
            delivered.Bind(1, end.NowMs).Bind(2, end.EventId).Run();
        else
            failed.Bind(1, end.RetryAtMs).Bind(2, end.Error).Bind(3, int64_t{end.GiveUp}).Bind(4, end.EventId).Run();
    }
    transaction.Commit();
}

// Unlike DueEvents it also counts events that are not due yet or wait behind an older one.
int64_t TSqliteMessageStore::PendingEvents(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    TSqliteStatement count(Db, "SELECT count(*) FROM events WHERE delivered_ms IS NULL AND given_up = 0 "
                               "AND created_ms > ?");
    count.Bind(1, SinceMs).Step();
    return count.Integer(0);
}

// Works on command_pending alone, apart from whether the event was delivered. The same event is
// given again until CommandRan clears its mark, so the caller has to call that before asking for
// the next.
std::optional<TEventRecord> TSqliteMessageStore::NextCommandEvent(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    TSqliteStatement row(Db, std::string("SELECT ") + EventColumns +
                                 " FROM events WHERE command_pending = 1 AND created_ms > ? ORDER BY id LIMIT 1");
    row.Bind(1, SinceMs);
    if (!row.Step())
        return std::nullopt;
    return ReadEvent(row);
}

void TSqliteMessageStore::CommandRan(int64_t EventId)
{
    std::lock_guard hold(Lock);
    TSqliteStatement(Db, "UPDATE events SET command_pending = 0 WHERE id = ?").Bind(1, EventId).Run();
}

std::optional<int64_t> TSqliteMessageStore::NextEventDueMs(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    // Of each message only its oldest undelivered event, as DueEvents gives them.
    TSqliteStatement next(Db, "SELECT min(next_attempt_ms) FROM events e WHERE delivered_ms IS NULL AND given_up = 0 "
                              "AND created_ms > ?1 AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                              "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                              "p.given_up = 0 AND p.created_ms > ?1)");
    next.Bind(1, SinceMs).Step();
    return next.OptionalInteger(0);
}

// The minimum over no rows is NULL, so the result is unset when no part waits to be joined.
std::optional<int64_t> TSqliteMessageStore::FirstWaitingPartMs()
{
    std::lock_guard hold(Lock);
    TSqliteStatement first(Db, "SELECT min(received_ms) FROM received_parts WHERE message_id IS NULL");
    first.Step();
    return first.OptionalInteger(0);
}

// Runs Work with the lock held and commits only when it gives true; false or an exception rolls
// everything back. Work must keep to methods that begin no transaction themselves, such as ClaimIn
// or WritePart, because SQLite refuses a BEGIN inside another.
void TSqliteMessageStore::Transact(const std::function<bool()>& Work)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    if (Work())
        transaction.Commit();
}

void TSqliteMessageStore::LockReceivedParts()
{
    // BEGIN IMMEDIATE already keeps every other writer out.
}

// Finds stored copies of the same part, joined ones included, so a repeat is recognised even after
// its message was made. IS is used for the reference because = is never true for NULL, and parts
// without a reference must match each other.
std::vector<TSqlMessageStore::TPartRow> TSqliteMessageStore::SameParts(const TReceivedPart& Part)
{
    TSqliteStatement known(Db, std::string("SELECT id, ") + ReceivedPartColumns +
                                   " FROM received_parts WHERE sender = ?1 AND reference IS ?2 AND part_count = ?3 "
                                   "AND part_no = ?4");
    known.Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    known.Bind(4, int64_t{Part.Sequence});
    return ReadPartRows(known);
}

// Leaves out parts that already belong to a message, so a later message using the same reference
// starts afresh. The rows come in the order they were stored.
std::vector<TSqlMessageStore::TPartRow> TSqliteMessageStore::WaitingParts(const TReceivedPart& Part)
{
    TSqliteStatement waiting(Db, std::string("SELECT id, ") + ReceivedPartColumns +
                                     " FROM received_parts WHERE sender = ?1 AND reference IS ?2 AND part_count = ?3 "
                                     "AND message_id IS NULL ORDER BY id");
    waiting.Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    return ReadPartRows(waiting);
}

std::vector<TSqlMessageStore::TPartRow> TSqliteMessageStore::AllWaitingParts()
{
    TSqliteStatement waiting(Db, std::string("SELECT id, ") + ReceivedPartColumns +
                                     " FROM received_parts WHERE message_id IS NULL ORDER BY id");
    return ReadPartRows(waiting);
}

// Parts must not be empty, as the sender, route, count and reference come from its first entry.
// part_count is the count that part announces, not the number at hand: 2 parts of 3 are stored
// with part_count 3 and the caller's Complete.
int64_t TSqliteMessageStore::InsertReceivedMessage(const std::vector<TReceivedPart>& Parts, bool Complete,
                                                   int64_t NowMs)
{
    const TReceivedPart& first = Parts.front();
    TSqliteStatement insert(Db, "INSERT INTO messages (outgoing, number, digits, text, state, centre_ms, "
                                "created_ms, updated_ms, next_attempt_ms, route, part_count, reference, complete) "
                                "VALUES (0, ?, ?, ?, 'received', ?, ?5, ?5, ?5, ?, ?, ?, ?)");
    insert.Bind(1, first.Sender).Bind(2, NumberDigits(first.Sender)).Bind(3, JoinedText(Parts));
    // ?5 stands for the three times, and SQLite numbers the next plain question mark one above the
    // highest so far, so the route is 6 and Complete is 9.
    insert.Bind(4, JoinedCentreMs(Parts)).Bind(5, NowMs).Bind(6, int64_t{first.Route});
    insert.Bind(7, int64_t{first.Count}).Bind(8, OptionalInt64(first.Reference)).Bind(9, int64_t{Complete});
    insert.Run();
    return Db.LastInsertId();
}

// Once message_id is set the part drops out of WaitingParts and AllWaitingParts, while Load and
// SameParts still find it.
void TSqliteMessageStore::JoinPart(int64_t RowId, int64_t MessageId)
{
    TSqliteStatement(Db, "UPDATE received_parts SET message_id = ? WHERE id = ?").Bind(1, MessageId).Bind(2, RowId).Run();
}
