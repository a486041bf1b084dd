/*
 * Keeps messages, parts, attempts, reports and events in PostgreSQL over the single connection Db.
 * Calls such as Submit take Lock, and open a TPgTransaction where several statements belong
 * together; helpers such as Load, ClaimIn, WritePart and ApplyReport do neither and count on their
 * caller. ClaimIn leases a message by setting it to sending with an owner and an end time, and
 * WritePart, MarkResumed and EndAttemptIn test that owner to learn whether the lease still holds.
 * A delivery report meets its part from either side, in RecordReport or MatchEarlyReports, and
 * both go on to ApplyReport.
 */
#include "store/postgres/PostgresMessageStore.h"

#include "store/DeliveryRule.h"
#include "store/OptionalNumbers.h"
#include "store/Reassembly.h"
#include "store/StoreColumns.h"
#include "store/postgres/PostgresSchema.h"

namespace {

// Received parts are joined one sender's part at a time across instances.
constexpr const char* ReceivedLock = "SELECT pg_advisory_xact_lock(7248611221)";

// The rows of one sender's parts under a reference and count ($1 to $3), and a condition.
constexpr const char* ReceivedPartsOf = " FROM received_parts WHERE sender = $1::text AND reference IS NOT DISTINCT "
                                        "FROM $2::int AND part_count = $3::int AND ";

// NULL becomes 0 here, so columns where NULL has a meaning of its own are read with
// OptionalInteger instead.
int IntColumn(const TPgResult& Rows, int Row, int Column) { return static_cast<int>(Rows.Integer(Row, Column)); }

// A name that MessageStateFromName does not know throws rather than becoming some default, so a
// message is not handled under a wrong state.
TMessageState StateColumn(const TPgResult& Rows, int Row, int Column)
{
    const std::string name = Rows.Text(Row, Column);
    const std::optional<TMessageState> state = MessageStateFromName(name);
    if (!state)
        throw EStoreError("Message store: unknown message state '" + name + "'");
    return *state;
}

// A row of MessageColumns.
TStoredMessage ReadMessage(const TPgResult& Rows, int Row)
{
    // The column numbers follow MessageColumns, also in the RETURNING of ClaimIn. A column put in
    // the middle of that list shifts the numbers after it.
    TStoredMessage m;
    m.Id = Rows.Integer(Row, 0);
    m.Outgoing = Rows.Integer(Row, 1) != 0;
    m.Number = Rows.Text(Row, 2);
    m.Text = Rows.Text(Row, 3);
    m.State = StateColumn(Rows, Row, 4);
    m.Priority = IntColumn(Rows, Row, 5);
    m.Report = Rows.Integer(Row, 6) != 0;
    m.CreatedMs = Rows.Integer(Row, 7);
    m.UpdatedMs = Rows.Integer(Row, 8);
    m.ValidUntilMs = Rows.OptionalInteger(Row, 9);
    m.NextAttemptMs = Rows.Integer(Row, 10);
    m.Attempts = IntColumn(Rows, Row, 11);
    m.Route = IntColumn(Rows, Row, 12);
    m.PartCount = IntColumn(Rows, Row, 13);
    m.Reference = OptionalInt(Rows.OptionalInteger(Row, 14));
    m.Resumed = Rows.Integer(Row, 15) != 0;
    m.LastError = Rows.Text(Row, 16);
    m.CentreMs = Rows.OptionalInteger(Row, 17);
    m.ClientRef = Rows.Text(Row, 18);
    m.Complete = Rows.Integer(Row, 19) != 0;
    return m;
}

std::vector<TStoredMessage> ReadMessages(const TPgResult& Rows)
{
    std::vector<TStoredMessage> messages;
    for (int row = 0; row < Rows.Rows(); ++row)
        messages.push_back(ReadMessage(Rows, row));
    return messages;
}

// The rows of a query that selects the id and then ReceivedPartColumns.
std::vector<TSqlMessageStore::TPartRow> ReadPartRows(const TPgResult& Rows)
{
    std::vector<TSqlMessageStore::TPartRow> parts;
    // The id comes first, so the columns of ReceivedPartColumns start at 1: the sender is column 1
    // and received_ms column 8. The id goes beside the part so that JoinPart can name the row
    // later.
    for (int row = 0; row < Rows.Rows(); ++row) {
        TReceivedPart p;
        p.Sender = Rows.Text(row, 1);
        p.Reference = OptionalInt(Rows.OptionalInteger(row, 2));
        p.Count = IntColumn(Rows, row, 3);
        p.Sequence = IntColumn(Rows, row, 4);
        p.Text = Rows.Text(row, 5);
        p.Route = IntColumn(Rows, row, 6);
        p.CentreMs = Rows.OptionalInteger(row, 7);
        p.ReceivedMs = Rows.Integer(row, 8);
        parts.push_back({Rows.Integer(row, 0), std::move(p)});
    }
    return parts;
}

// The rows of a query of EventColumns.
std::vector<TEventRecord> ReadEvents(const TPgResult& Rows)
{
    std::vector<TEventRecord> events;
    for (int row = 0; row < Rows.Rows(); ++row) {
        TEventRecord e;
        e.Id = Rows.Integer(row, 0);
        e.Delivery = Rows.Text(row, 1);
        const std::string kind = Rows.Text(row, 2);
        const std::optional<TEventKind> known = EventKindFromName(kind);
        if (!known)
            throw EStoreError("Message store: unknown event kind '" + kind + "'");
        e.Kind = *known;
        e.MessageId = Rows.Integer(row, 3);
        e.State = StateColumn(Rows, row, 4);
        // NULL means the event has no earlier state; looking up its empty text as a state name
        // would throw.
        if (!Rows.IsNull(row, 5))
            e.Previous = StateColumn(Rows, row, 5);
        e.Route = IntColumn(Rows, row, 6);
        e.Error = Rows.Text(row, 7);
        e.CreatedMs = Rows.Integer(row, 8);
        e.Attempts = IntColumn(Rows, row, 9);
        events.push_back(std::move(e));
    }
    return events;
}

// ReportColumns of a row, from its column First on.
TReportRecord ReadReport(const TPgResult& Rows, int Row, int First)
{
    // First is 0 for a query of reports alone and 9 in ReadParts, where nine part columns come
    // before the report's.
    TReportRecord r;
    r.Id = Rows.Integer(Row, First);
    r.Route = IntColumn(Rows, Row, First + 1);
    r.Reference = IntColumn(Rows, Row, First + 2);
    r.Recipient = Rows.Text(Row, First + 3);
    r.CentreMs = Rows.OptionalInteger(Row, First + 4);
    r.DischargeMs = Rows.OptionalInteger(Row, First + 5);
    r.Status = IntColumn(Rows, Row, First + 6);
    r.ReceivedMs = Rows.Integer(Row, First + 7);
    r.MessageId = Rows.Integer(Row, First + 8);
    r.PartNo = IntColumn(Rows, Row, First + 9);
    return r;
}

std::vector<TReportRecord> ReadReports(const TPgResult& Rows)
{
    std::vector<TReportRecord> reports;
    for (int row = 0; row < Rows.Rows(); ++row)
        reports.push_back(ReadReport(Rows, row, 0));
    return reports;
}

// Reads a message's parts in part order, each with the report it last took over, if there is one.
// The LEFT JOIN keeps parts that have no report. It takes no lock, and the caller provides the
// transaction when the parts must fit what else it reads.
std::vector<TPartRecord> ReadParts(TPgConnection& Db, int64_t Id)
{
    const TPgResult rows = Db.Exec(std::string("SELECT p.part_no, p.part_count, p.reference, p.state, p.route, "
                                               "p.phone_reply, p.updated_ms, p.phone_ref, coalesce(p.delivery, ''), ") +
                                       ReportColumns +
                                       " FROM parts p LEFT JOIN reports r ON r.id = p.report_id "
                                       "WHERE p.message_id = $1::bigint ORDER BY p.part_no",
                                   TPgParams().Add(Id));
    std::vector<TPartRecord> parts;
    for (int row = 0; row < rows.Rows(); ++row) {
        TPartRecord p;
        p.MessageId = Id;
        p.PartNo = IntColumn(rows, row, 0);
        p.PartCount = IntColumn(rows, row, 1);
        p.Reference = OptionalInt(rows.OptionalInteger(row, 2));
        const std::string state = rows.Text(row, 3);
        const std::optional<TPartState> known = PartStateFromName(state);
        if (!known)
            throw EStoreError("Message store: unknown part state '" + state + "'");
        p.State = *known;
        p.Route = IntColumn(rows, row, 4);
        p.PhoneReply = rows.Text(row, 5);
        p.UpdatedMs = rows.Integer(row, 6);
        p.PhoneRef = OptionalInt(rows.OptionalInteger(row, 7));
        p.Delivery = PartDeliveryFromName(rows.Text(row, 8));
        // Column 9 is the report's id, which is NULL only when the join found no report. The last
        // two report columns could not tell this, because ReportColumns turns their NULL into 0.
        if (!rows.IsNull(row, 9))
            p.Report = ReadReport(rows, row, 9);
        parts.push_back(std::move(p));
    }
    return parts;
}

// Lists a message's attempts from the first on. An attempt still running has no ended_ms, so that
// one is read as optional.
std::vector<TAttemptRecord> ReadAttempts(TPgConnection& Db, int64_t Id)
{
    const TPgResult rows = Db.Exec("SELECT attempt_no, route, started_ms, ended_ms, error "
                                   "FROM attempts WHERE message_id = $1::bigint ORDER BY attempt_no",
                                   TPgParams().Add(Id));
    std::vector<TAttemptRecord> attempts;
    for (int row = 0; row < rows.Rows(); ++row)
        attempts.push_back({Id, IntColumn(rows, row, 0), IntColumn(rows, row, 1), rows.Integer(row, 2),
                            rows.OptionalInteger(row, 3), rows.Text(row, 4)});
    return attempts;
}

// "(starts_with(digits, $First) OR ...)" for Count prefixes.
std::string PrefixCondition(size_t Count, int First)
{
    // Count 2 and First 2 give "(starts_with(digits, $2::text) OR starts_with(digits, $3::text))".
    // Count 0 would give "()", which is not valid SQL, so ClaimIn and QueuedFor return early on an
    // empty list. Only the numbers of the parameters enter the text; the prefixes themselves are
    // bound.
    std::string condition = "(";
    for (size_t i = 0; i < Count; ++i)
        condition += (i ? " OR " : "") + std::string("starts_with(digits, $") + std::to_string(First + i) + "::text)";
    return condition + ")";
}

// Adds the prefixes in the order PrefixCondition numbers them, so the first must land on the
// parameter that was passed there as First.
TPgParams& AddPrefixes(TPgParams& Params, const std::vector<std::string>& Prefixes)
{
    for (const std::string& prefix : Prefixes)
        Params.Add(prefix);
    return Params;
}

std::string StateText(TMessageState State) { return MessageStateName(State); }

} // namespace

// Db connects first and throws if it can not. The schema is migrated before NotifyCommits is
// called, so the migration's own writes notify nobody.
TPostgresMessageStore::TPostgresMessageStore(const std::string& Url) : Db(Url)
{
    MigratePostgresSchema(Db);
    Db.NotifyCommits(CommitSignal, CommitChannel);
}

// Inside a transaction PostgreSQL holds the NOTIFY back until the commit and drops it on a
// rollback, so listeners wake when the queued rows can be seen. That is why callers send it before
// they commit.
void TPostgresMessageStore::AnnounceQueued() { Db.Exec(std::string("NOTIFY ") + QueueChannel); }

// Queues messages so that a client reference already used under the same token gives back the
// earlier message instead of a second one. The batch is one transaction: if one message fails,
// none is queued. Batches without a client reference need no such check and go to SubmitNew,
// before Lock is taken here.
std::vector<TSubmitted> TPostgresMessageStore::Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    if (!HasClientRef(Messages))
        return SubmitNew(Messages, NowMs);
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    std::vector<TSubmitted> submitted;
    for (const TNewMessage& m : Messages) {
        TPgParams params;
        params.Add(m.Number).Add(NumberDigits(m.Number)).Add(m.Text).Add(int64_t{m.Priority}).Add(int64_t{m.Report});
        params.Add(NowMs).Add(m.ValidUntilMs).Add(m.Token).Add(m.ClientRef);
        // The conflict target repeats the condition client_ref IS NOT NULL because a partial
        // unique index is only matched with it. NowMs fills created_ms, updated_ms and
        // next_attempt_ms alike, so the message can be claimed at once.
        const TPgResult inserted =
            Db.Exec("INSERT INTO messages (outgoing, number, digits, text, state, priority, report, created_ms, "
                    "updated_ms, valid_until_ms, next_attempt_ms, token_name, client_ref) VALUES (1, $1::text, "
                    "$2::text, $3::text, 'queued', $4::int, $5::int, $6::bigint, $6::bigint, $7::bigint, $6::bigint, "
                    "NULLIF($8::text, ''), NULLIF($9::text, '')) "
                    "ON CONFLICT (token_name, client_ref) WHERE client_ref IS NOT NULL DO NOTHING RETURNING id",
                    params);
        // RETURNING gives a row only for a real insert; no row means the reference was taken.
        if (inserted.Rows() == 1) {
            submitted.push_back({inserted.Integer(0, 0), TMessageState::Queued, false});
            continue;
        }
        // Looks up the message that holds the reference. It may come from this very batch: if two
        // entries share token and reference, the second finds the row the first has just inserted.
        // Its present state is returned, which need not be queued any more, and the new text is
        // not compared with the old.
        const TPgResult earlier = Db.Exec("SELECT id, state FROM messages WHERE token_name = $1::text AND "
                                          "client_ref = $2::text",
                                          TPgParams().Add(m.Token).Add(m.ClientRef));
        // The conflicting row can be deleted between the two statements; throwing rolls the whole
        // batch back.
        if (earlier.Rows() != 1)
            throw EStoreError("Message store " + Db.Where() + ": the message of reference " + m.ClientRef +
                              " vanished");
        submitted.push_back({earlier.Integer(0, 0), StateColumn(earlier, 0, 1), true});
    }
    AnnounceQueued();
    transaction.Commit();
    return submitted;
}

// Stores a message whose outcome is already known, so nothing is queued or announced. For an
// outgoing one the parts and the attempt are written in the same transaction, and a reader sees
// either all of them or none.
int64_t TPostgresMessageStore::Record(const TFinishedMessage& Message, int64_t NowMs)
{
    const bool failed = Message.State == TMessageState::Failed;
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    TPgParams params;
    // The first parameter is used twice, for outgoing and for attempts: an outgoing message counts
    // 1 attempt, an incoming one 0. This agrees with the single attempt that RecordFinishedSend
    // writes.
    params.Add(int64_t{Message.Outgoing}).Add(Message.Number).Add(NumberDigits(Message.Number)).Add(Message.Text);
    params.Add(StateText(Message.State)).Add(NowMs).Add(int64_t{Message.Route}).Add(int64_t{Message.PartCount});
    // The phone's reply becomes last_error only for a failed message; otherwise that column gets
    // an empty text.
    params.Add(failed ? Message.PhoneReply : std::string()).Add(Message.CentreMs);
    const TPgResult inserted =
        Db.Exec("INSERT INTO messages (outgoing, number, digits, text, state, created_ms, updated_ms, "
                "next_attempt_ms, attempts, route, part_count, last_error, centre_ms) VALUES ($1::int, $2::text, "
                "$3::text, $4::text, $5::text, $6::bigint, $6::bigint, $6::bigint, $1::int, $7::int, $8::int, "
                "$9::text, $10::bigint) RETURNING id",
                params);
    const int64_t id = inserted.Integer(0, 0);
    if (Message.Outgoing)
        RecordFinishedSend(id, Message, NowMs);
    transaction.Commit();
    return id;
}

// The parts and the one attempt of a finished send, inside Record's transaction.
void TPostgresMessageStore::RecordFinishedSend(int64_t Id, const TFinishedMessage& Message, int64_t NowMs)
{
    const bool failed = Message.State == TMessageState::Failed;
    const char* partState = PartStateName(failed ? TPartState::Refused : TPartState::Submitted);
    TPgParams params;
    params.Add(Id).Add(int64_t{Message.PartCount}).Add(std::string(partState)).Add(int64_t{Message.Route});
    params.Add(Message.PhoneReply).Add(NowMs);
    // One statement writes all the parts: a PartCount of 3 gives parts 1, 2 and 3 with the same
    // state and reply, and a PartCount of 0 gives none.
    Db.Exec("INSERT INTO parts (message_id, part_no, part_count, state, route, phone_reply, updated_ms) "
            "SELECT $1::bigint, n, $2::int, $3::text, $4::int, $5::text, $6::bigint FROM generate_series(1, $2::int) n",
            params);
    TPgParams attempt;
    // NowMs stands for both start and end, as only the moment of recording is known here.
    attempt.Add(Id).Add(int64_t{Message.Route}).Add(NowMs).Add(failed ? Message.PhoneReply : std::string());
    Db.Exec("INSERT INTO attempts (message_id, attempt_no, route, started_ms, ended_ms, error) "
            "VALUES ($1::bigint, 1, $2::int, $3::bigint, $3::bigint, $4::text)",
            attempt);
}

// Claim, inside the caller's transaction. Only outgoing messages are ever queued or sending:
// the queue's statements test the state alone, so that they go by the state index even while
// the table has no statistics yet, never through the whole history (messages_by_direction).
std::optional<TMessageDetail> TPostgresMessageStore::ClaimIn(const TClaimRequest& Request)
{
    if (Request.Prefixes.empty())
        return std::nullopt;
    // The time is $1 and the prefixes start at $2, so next is the first number after them. With
    // two prefixes they are $2 and $3, next is 4, and claimer, lease end and route are $4, $5 and
    // $6. The calls below must add the values in just this order.
    const int next = 2 + static_cast<int>(Request.Prefixes.size());
    TPgParams params;
    params.Add(Request.NowMs);
    AddPrefixes(params, Request.Prefixes).Add(Request.Claimer).Add(Request.NowMs + Request.LeaseMs);
    params.Add(int64_t{Request.Route});
    // Picks one message and leases it in a single statement. SKIP LOCKED passes over a row another
    // claimer is taking, so two instances do not wait for each other or get the same message. A
    // queued message has to be due and still valid; one in sending is taken over once its lease
    // has run out. Higher priority goes first, then the lower id.
    const TPgResult leased = Db.Exec(
        "UPDATE messages SET state = 'sending', lease_owner = $" + std::to_string(next) + "::text, lease_until_ms = $" +
            std::to_string(next + 1) + "::bigint, attempts = attempts + 1, route = $" + std::to_string(next + 2) +
            "::int, updated_ms = $1::bigint WHERE id = (SELECT id FROM messages WHERE "
            "((state = 'queued' AND next_attempt_ms <= $1::bigint AND "
            "(valid_until_ms IS NULL OR valid_until_ms > $1::bigint)) OR "
            "(state = 'sending' AND lease_until_ms < $1::bigint)) AND " +
            PrefixCondition(Request.Prefixes.size(), 2) +
            " ORDER BY priority DESC, id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING " + MessageColumns,
        params);
    if (leased.Rows() == 0)
        return std::nullopt;
    // RETURNING shows the row after the update, so Attempts already counts this claim and Route is
    // the claimer's. The attempt inserted below uses both.
    TMessageDetail claimed{ReadMessage(leased, 0), {}, {}, {}};
    const TStoredMessage& m = claimed.Message;
    Db.Exec("INSERT INTO attempts (message_id, attempt_no, route, started_ms) "
            "VALUES ($1::bigint, $2::int, $3::int, $4::bigint)",
            TPgParams().Add(m.Id).Add(int64_t{m.Attempts}).Add(int64_t{m.Route}).Add(Request.NowMs));
    // A first claim has no parts recorded (each record sets part_count) and no other attempt.
    if (m.PartCount > 0)
        claimed.Parts = ReadParts(Db, m.Id);
    // For a first claim the only attempt is the one just inserted, so it is built in memory and a
    // query is saved. From the second attempt on the earlier ones are read back as well.
    claimed.Attempts = m.Attempts > 1 ? ReadAttempts(Db, m.Id) : std::vector{FirstAttempt(m, Request.NowMs)};
    return claimed;
}

// The part and its message's part count and reference, inside the caller's transaction;
// false, with nothing written, when Claimer does not hold the message's lease.
bool TPostgresMessageStore::WritePart(const TPartRecord& Part, const std::string& Claimer)
{
    const std::optional<int64_t> reference = OptionalInt64(Part.Reference);
    TPgParams held;
    held.Add(int64_t{Part.PartCount}).Add(reference).Add(Part.UpdatedMs).Add(Part.MessageId).Add(Claimer);
    // Tests the lease and updates the message in one statement. The row then stays locked until
    // the transaction ends, so no other claimer can take the message over between this and the
    // insert of the part.
    if (Db.Exec("UPDATE messages SET part_count = $1::int, reference = $2::int, updated_ms = $3::bigint "
                "WHERE id = $4::bigint AND state = 'sending' AND lease_owner = $5::text",
                held)
            .Affected() != 1)
        return false;
    // A part sent again meets its old row on (message_id, part_no) and replaces its values. The
    // update list leaves out reports_asked, so the part keeps what was noted when it was first
    // recorded.
    TPgParams params;
    params.Add(Part.MessageId).Add(int64_t{Part.PartNo}).Add(int64_t{Part.PartCount}).Add(reference);
    params.Add(std::string(PartStateName(Part.State))).Add(int64_t{Part.Route}).Add(Part.PhoneReply);
    params.Add(Part.UpdatedMs).Add(OptionalInt64(Part.PhoneRef));
    // Whether the message asked for reports comes from its row, whoever records the part.
    Db.Exec("INSERT INTO parts (message_id, part_no, part_count, reference, state, route, phone_reply, updated_ms, "
            "phone_ref, reports_asked) VALUES ($1::bigint, $2::int, $3::int, $4::int, $5::text, $6::int, $7::text, "
            "$8::bigint, $9::int, (SELECT report FROM messages WHERE id = $1::bigint)) "
            "ON CONFLICT (message_id, part_no) DO UPDATE SET part_count = excluded.part_count, "
            "reference = excluded.reference, state = excluded.state, route = excluded.route, "
            "phone_reply = excluded.phone_reply, updated_ms = excluded.updated_ms, phone_ref = excluded.phone_ref",
            params);
    return true;
}

// The unmatched reports on Part's route for its phone reference and its message's number
// that came since its attempt started, oldest first, matched to it.
std::vector<TDeliveryChange> TPostgresMessageStore::MatchEarlyReports(const TPartRecord& Part)
{
    // The query below dereferences Part.PhoneRef, so this test has to turn away a part without
    // one.
    if (!TakesEarlyReports(Part))
        return {};
    // The bound on the attempt's start matters because phones use reference numbers again. For an
    // attempt started at 5000, a report received at 4900 stays unmatched and one received at 5000
    // is taken. Only the rows of reports are locked, so two transactions can not match the same
    // report at the same time.
    std::vector<TReportRecord> reports = ReadReports(
        Db.Exec(std::string("SELECT ") + ReportColumns +
                    " FROM reports r JOIN messages m ON m.id = $1::bigint JOIN attempts a ON a.message_id = m.id "
                    "AND a.attempt_no = m.attempts WHERE r.message_id IS NULL AND r.route = $2::int AND "
                    "r.reference = $3::int AND r.digits = m.digits AND m.report = 1 AND "
                    "r.received_ms >= a.started_ms ORDER BY r.id FOR UPDATE OF r",
                TPgParams().Add(Part.MessageId).Add(int64_t{Part.Route}).Add(int64_t{*Part.PhoneRef})));
    std::vector<TDeliveryChange> matched;
    // Applied one after the other, so each report is judged against what the one before it left in
    // the database.
    for (const TReportRecord& report : MatchedTo(std::move(reports), Part))
        matched.push_back(ApplyReport(report, Part.UpdatedMs));
    return matched;
}

// Report, matched to its part, written with what it does (ReportOnPart), inside the
// caller's transaction; the message's row is locked first, so reports on its other parts
// and the end of its attempt take their turns.
TDeliveryChange TPostgresMessageStore::ApplyReport(const TReportRecord& Report, int64_t NowMs)
{
    // Without the lock two reports on different parts could each load the message before the
    // other's change and both miss that it is now settled.
    Db.Exec("SELECT 1 FROM messages WHERE id = $1::bigint FOR UPDATE", TPgParams().Add(Report.MessageId));
    Db.Exec("UPDATE reports SET message_id = $1::bigint, part_no = $2::int WHERE id = $3::bigint",
            TPgParams().Add(Report.MessageId).Add(int64_t{Report.PartNo}).Add(Report.Id));
    // Loaded after the lock, so it shows what earlier holders committed. The part's report_id is
    // not changed yet, so the detail still has the delivery as it was before this report.
    std::optional<TMessageDetail> detail = Load(Report.MessageId);
    if (!detail)
        throw EStoreError("Message store " + Db.Where() + ": the message of a matched report vanished");
    const TDeliveryChange change = ReportOnPart(*detail, Report);
    // A report that moves nothing stays matched to its part in reports, while the part keeps its
    // delivery and its earlier report. Moved implies that Delivery has a value, as it is
    // dereferenced here.
    if (change.Moved)
        Db.Exec("UPDATE parts SET delivery = $1::text, report_id = $2::bigint WHERE message_id = $3::bigint AND "
                "part_no = $4::int",
                TPgParams().Add(std::string(PartDeliveryName(*change.Delivery))).Add(Report.Id).Add(Report.MessageId)
                    .Add(int64_t{Report.PartNo}));
    if (change.Settled)
        WriteSettled(*change.Settled, NowMs);
    return change;
}

void TPostgresMessageStore::WriteSettled(const TSettledMessage& Settled, int64_t NowMs)
{
    // Only an undelivered message gets the reason as its last_error; in the other case the CASE
    // expression keeps the text already there. The update tests no state, so it counts on the row
    // lock that ApplyReport holds.
    const bool undelivered = Settled.State == TMessageState::Undelivered;
    Db.Exec("UPDATE messages SET state = $1::text, last_error = CASE WHEN $2::int = 1 THEN $3::text ELSE last_error "
            "END, updated_ms = $4::bigint WHERE id = $5::bigint",
            TPgParams().Add(StateText(Settled.State)).Add(int64_t{undelivered}).Add(Settled.Reason).Add(NowMs)
                .Add(Settled.Id));
}

// Stores the report in every case and then looks for the part it belongs to. Without one, the
// report stays with a NULL message_id, where UnmatchedReports lists it and MatchEarlyReports can
// still pick it up when the part is recorded later.
TDeliveryChange TPostgresMessageStore::RecordReport(const TReportRecord& Report, int64_t WindowMs)
{
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    TPgParams params;
    params.Add(int64_t{Report.Route}).Add(int64_t{Report.Reference}).Add(Report.Recipient);
    params.Add(NumberDigits(Report.Recipient)).Add(Report.CentreMs).Add(Report.DischargeMs);
    params.Add(int64_t{Report.Status}).Add(Report.ReceivedMs);
    TReportRecord stored = Report;
    stored.Id = Db.Exec("INSERT INTO reports (route, reference, recipient, digits, centre_ms, discharge_ms, status, "
                        "received_ms) VALUES ($1::int, $2::int, $3::text, $4::text, $5::bigint, $6::bigint, $7::int, "
                        "$8::bigint) RETURNING id",
                        params)
                    .Integer(0, 0);
    // Whatever match the caller's record carried is cleared, to agree with the row just inserted
    // without one.
    stored.MessageId = 0;
    stored.PartNo = 0;
    TPgParams key;
    // The third value is the oldest part time accepted: a report received at 100000 with a window
    // of 60000 looks at parts updated from 40000 on. An older part with the same reference number
    // is left alone.
    key.Add(int64_t{Report.Route}).Add(int64_t{Report.Reference}).Add(Report.ReceivedMs - WindowMs);
    key.Add(NumberDigits(Report.Recipient));
    // Route, phone reference and the number's digits must all agree, and both part and message
    // must have asked for reports. If several parts still fit, the one updated last wins, as a
    // reused reference most likely means the newest send.
    const TPgResult part = Db.Exec("SELECT p.message_id, p.part_no FROM parts p JOIN messages m ON m.id = p.message_id "
                                   "WHERE p.route = $1::int AND p.phone_ref = $2::int AND p.reports_asked = 1 AND "
                                   "p.state = 'submitted' AND "
                                   "p.updated_ms >= $3::bigint AND m.outgoing = 1 AND m.report = 1 AND "
                                   "m.digits = $4::text "
                                   "ORDER BY p.updated_ms DESC, p.message_id DESC, p.part_no DESC LIMIT 1",
                                   key);
    TDeliveryChange change{stored, {}, 0, std::nullopt, false, std::nullopt};
    if (part.Rows() == 1) {
        stored.MessageId = part.Integer(0, 0);
        stored.PartNo = IntColumn(part, 0, 1);
        change = ApplyReport(stored, Report.ReceivedMs);
    }
    transaction.Commit();
    return change;
}

std::vector<TReportRecord> TPostgresMessageStore::UnmatchedReports(const std::string& Number, int Limit)
{
    std::lock_guard hold(Lock);
    // When NumberDigits gives an empty text the number condition falls away and the reports of all
    // numbers are listed, the newest first.
    return ReadReports(Db.Exec(std::string("SELECT ") + ReportColumns +
                                   " FROM reports r WHERE r.message_id IS NULL AND ($1::text = '' OR r.digits = $1::text) "
                                   "ORDER BY r.id DESC LIMIT $2::bigint",
                               TPgParams().Add(NumberDigits(Number)).Add(int64_t{Limit})));
}

bool TPostgresMessageStore::MarkResumed(int64_t MessageId, const std::string& Claimer)
{
    std::lock_guard hold(Lock);
    // The owner test makes this do nothing once another claimer has the message; false then tells
    // the caller that its lease is gone.
    return Db.Exec("UPDATE messages SET resumed = 1 WHERE id = $1::bigint AND state = 'sending' AND "
                   "lease_owner = $2::text",
                   TPgParams().Add(MessageId).Add(Claimer))
               .Affected() == 1;
}

// EndAttempt after its last part, inside the caller's transaction.
bool TPostgresMessageStore::EndAttemptIn(const TAttemptEnd& End)
{
    // An UnwrittenPart of 0 means there is none to remove. The delete runs before the lease is
    // tested, so after a false return the caller must roll back to keep the part.
    if (End.UnwrittenPart > 0)
        Db.Exec("DELETE FROM parts WHERE message_id = $1::bigint AND part_no = $2::int",
                TPgParams().Add(End.MessageId).Add(int64_t{End.UnwrittenPart}));
    TPgParams params;
    params.Add(StateText(End.State)).Add(End.Error).Add(End.RetryAtMs).Add(End.NowMs).Add(End.MessageId);
    params.Add(End.Claimer);
    // Ends the lease and sets the new state together, only while the claimer still holds the
    // message. RetryAtMs becomes next_attempt_ms, which ClaimIn reads only if the state goes back
    // to queued.
    if (Db.Exec("UPDATE messages SET state = $1::text, last_error = $2::text, next_attempt_ms = $3::bigint, "
                "updated_ms = $4::bigint, lease_owner = NULL, lease_until_ms = NULL WHERE id = $5::bigint AND "
                "state = 'sending' AND lease_owner = $6::text",
                params)
            .Affected() != 1)
        return false;
    // The message's attempts count is the number of its latest attempt, so this closes the one
    // that is ending and leaves earlier ones as they were.
    Db.Exec("UPDATE attempts SET ended_ms = $1::bigint, error = $2::text WHERE message_id = $3::bigint AND "
            "attempt_no = (SELECT attempts FROM messages WHERE id = $3::bigint)",
            TPgParams().Add(End.NowMs).Add(End.Error).Add(End.MessageId));
    if (End.State == TMessageState::Queued)
        AnnounceQueued();
    return true;
}

int TPostgresMessageStore::ReleaseLeases(const std::string& Claimer, int64_t NowMs)
{
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    // The attempts must be closed first: they are found through the message's sending state and
    // lease owner, and the next statement clears both.
    Db.Exec("UPDATE attempts a SET ended_ms = $1::bigint, error = $3::text FROM messages m WHERE "
            "a.ended_ms IS NULL AND m.id = a.message_id AND m.state = 'sending' AND m.lease_owner = $2::text AND "
            "a.attempt_no = m.attempts",
            TPgParams().Add(NowMs).Add(Claimer).Add(std::string(InterruptedAttempt)));
    // The messages are due again at NowMs, so any claimer that covers their numbers can take them
    // at once. Their attempts count is kept, and the next claim adds one to it.
    const int released = Db.Exec("UPDATE messages SET state = 'queued', next_attempt_ms = $1::bigint, "
                                 "updated_ms = $1::bigint, lease_owner = NULL, lease_until_ms = NULL "
                                 "WHERE state = 'sending' AND lease_owner = $2::text",
                                 TPgParams().Add(NowMs).Add(Claimer))
                             .Affected();
    if (released > 0)
        AnnounceQueued();
    transaction.Commit();
    return released;
}

int TPostgresMessageStore::ExpireOverdue(int64_t NowMs)
{
    std::lock_guard hold(Lock);
    // Takes validity up to and including NowMs, where ClaimIn asks for more than NowMs: at exactly
    // 1000 a message valid until 1000 expires and can not be claimed. A message without a limit is
    // left out because a comparison with NULL is not true, and one being sent is not touched.
    return Db.Exec("UPDATE messages SET state = 'expired', updated_ms = $1::bigint, "
                   "last_error = 'validity period passed' "
                   "WHERE state = 'queued' AND valid_until_ms <= $1::bigint",
                   TPgParams().Add(NowMs))
        .Affected();
}

TCancelOutcome TPostgresMessageStore::Cancel(int64_t Id, int64_t NowMs)
{
    std::lock_guard hold(Lock);
    // The state is tested in the update itself, so a message that a claimer has just set to
    // sending is not cancelled. The query after it only tells a message that was no longer queued
    // from one that does not exist or is incoming.
    const TPgResult cancelled = Db.Exec("UPDATE messages SET state = 'cancelled', updated_ms = $1::bigint "
                                        "WHERE id = $2::bigint AND outgoing = 1 AND state = 'queued'",
                                        TPgParams().Add(NowMs).Add(Id));
    if (cancelled.Affected() == 1)
        return TCancelOutcome::Cancelled;
    const TPgResult known = Db.Exec("SELECT 1 FROM messages WHERE id = $1::bigint AND outgoing = 1", TPgParams().Add(Id));
    return known.Rows() == 1 ? TCancelOutcome::NotQueued : TCancelOutcome::NotFound;
}

TStoreStatistics TPostgresMessageStore::Statistics()
{
    std::lock_guard hold(Lock);
    TStoreStatistics statistics;
    // The two queries run without a transaction around them, so the counts and the oldest time may
    // belong to slightly different moments.
    const TPgResult counts = Db.Exec("SELECT outgoing, route, state, count(*) FROM messages "
                                     "GROUP BY outgoing, route, state");
    for (int row = 0; row < counts.Rows(); ++row)
        statistics.Counts.push_back({counts.Integer(row, 0) != 0, IntColumn(counts, row, 1),
                                     StateColumn(counts, row, 2), counts.Integer(row, 3)});
    // min over no rows still gives one row holding NULL, so an empty queue yields no value rather
    // than an error.
    statistics.OldestQueuedMs =
        Db.Exec("SELECT min(created_ms) FROM messages WHERE state = 'queued'").OptionalInteger(0, 0);
    return statistics;
}

void TPostgresMessageStore::Probe()
{
    std::lock_guard hold(Lock);
    // Reads no table; a database that can not be reached shows as the EStoreError this throws.
    Db.Exec("SELECT 1");
}

// Puts a message together from several queries, without taking Lock, so that ApplyReport can call
// it inside its own transaction and see the writes made there. Received parts are read only for
// incoming messages.
std::optional<TMessageDetail> TPostgresMessageStore::Load(int64_t Id)
{
    const TPgResult row =
        Db.Exec(std::string("SELECT ") + MessageColumns + " FROM messages WHERE id = $1::bigint", TPgParams().Add(Id));
    if (row.Rows() == 0)
        return std::nullopt;
    TMessageDetail detail{ReadMessage(row, 0), ReadParts(Db, Id), ReadAttempts(Db, Id), {}};
    if (!detail.Message.Outgoing)
        detail.ReceivedParts = PartsOf(ReadPartRows(Db.Exec(std::string("SELECT id, ") + ReceivedPartColumns +
                                                                " FROM received_parts WHERE message_id = $1::bigint "
                                                                "ORDER BY part_no, id",
                                                            TPgParams().Add(Id))));
    return detail;
}

TQueueSummary TPostgresMessageStore::QueuedFor(const std::vector<std::string>& Prefixes)
{
    // No prefixes means no numbers to serve, and the condition built from them would not be valid
    // SQL.
    if (Prefixes.empty())
        return {};
    std::lock_guard hold(Lock);
    TPgParams params;
    const TPgResult count = Db.Exec("SELECT count(*), min(created_ms) FROM messages WHERE state = 'queued' AND " + PrefixCondition(Prefixes.size(), 1),
                                    AddPrefixes(params, Prefixes));
    return {count.Integer(0, 0), count.OptionalInteger(0, 1)};
}

std::optional<TMessageDetail> TPostgresMessageStore::Find(int64_t Id)
{
    std::lock_guard hold(Lock);
    // Left uncommitted on purpose: Load only reads, so the rollback when it goes out of scope
    // loses nothing.
    TPgTransaction snapshot(Db);
    return Load(Id);
}

// Reads one page of messages, the newest first. With ids 1 to 10 and a Limit of 3, AfterId 4 takes
// 5, 6 and 7 in ascending order and shows them as 7, 6, 5; in descending order it would take 10, 9
// and 8 and skip the ones in between. BeforeId 4 gives 3, 2, 1.
std::vector<TStoredMessage> TPostgresMessageStore::List(const TMessageFilter& Filter)
{
    std::lock_guard hold(Lock);
    TPgParams params;
    // An empty state or number, or a NULL in the other filters, switches that condition off. The
    // number is compared as it was stored, not by its digits.
    params.Add(std::string(Filter.State ? MessageStateName(*Filter.State) : "")).Add(Filter.Number);
    params.Add(Filter.BeforeId).Add(int64_t{Filter.Limit}).Add(Filter.AfterId).Add(Filter.SinceMs);
    params.Add(Filter.Outgoing ? std::optional<int64_t>(*Filter.Outgoing) : std::nullopt);
    // A newer page takes the ids nearest above its cursor, shown newest first like the rest.
    return ReadMessages(Db.Exec(std::string("SELECT * FROM (SELECT ") + MessageColumns +
                                    " FROM messages WHERE ($1::text = '' OR state = $1::text) AND "
                                    "($2::text = '' OR number = $2::text) AND ($3::bigint IS NULL OR id < $3::bigint) "
                                    "AND ($5::bigint IS NULL OR id > $5::bigint) AND "
                                    "($6::bigint IS NULL OR created_ms >= $6::bigint) AND "
                                    "($7::int IS NULL OR outgoing = $7::int) ORDER BY id " +
                                    (Filter.AfterId ? "" : "DESC") + " LIMIT $4::bigint) page ORDER BY id DESC",
                                params));
}

// Writes no message_id. While that column is NULL the part counts as waiting, until JoinPart sets
// it.
int64_t TPostgresMessageStore::InsertReceivedPart(const TReceivedPart& Part)
{
    TPgParams params;
    params.Add(Part.Sender).Add(OptionalInt64(Part.Reference)).Add(int64_t{Part.Count}).Add(int64_t{Part.Sequence});
    params.Add(Part.Text).Add(int64_t{Part.Route}).Add(Part.CentreMs).Add(Part.ReceivedMs);
    return Db.Exec(std::string("INSERT INTO received_parts (") + ReceivedPartColumns +
                       ") VALUES ($1::text, $2::int, $3::int, $4::int, $5::text, $6::int, $7::bigint, $8::bigint) "
                       "RETURNING id",
                   params)
        .Integer(0, 0);
}

// Gives at most one event per message, so its events are delivered in order. If events 5 and 8
// belong to one message, 8 is held back until 5 is delivered or given up, even while 5 waits for a
// later retry. Events created at or before SinceMs are neither returned nor hold others back.
std::vector<TEventRecord> TPostgresMessageStore::DueEvents(int64_t NowMs, int64_t SinceMs, int Limit)
{
    std::lock_guard hold(Lock);
    return ReadEvents(Db.Exec(std::string("SELECT ") + EventColumns +
                                  " FROM events e WHERE delivered_ms IS NULL AND given_up = 0 AND created_ms > $2::bigint "
                                  "AND next_attempt_ms <= $1::bigint AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                                  "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                                  "p.given_up = 0 AND p.created_ms > $2::bigint) ORDER BY id LIMIT $3::bigint",
                              TPgParams().Add(NowMs).Add(SinceMs).Add(int64_t{Limit})));
}

void TPostgresMessageStore::EndDeliveries(const std::vector<TDeliveryEnd>& Ends)
{
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    // Both branches count the attempt. A delivery given up drops out of DueEvents through given_up
    // and lets the message's next event through; a failed one comes back at RetryAtMs.
    for (const TDeliveryEnd& end : Ends) {
        if (end.Delivered)
            Db.Exec("UPDATE events SET delivered_ms = $1::bigint, attempts = attempts + 1 WHERE id = $2::bigint",
                    TPgParams().Add(end.NowMs).Add(end.EventId));
        else
            Db.Exec("UPDATE events SET attempts = attempts + 1, next_attempt_ms = $1::bigint, last_error = $2::text, "
                    "given_up = $3::int WHERE id = $4::bigint",
                    TPgParams().Add(end.RetryAtMs).Add(end.Error).Add(int64_t{end.GiveUp}).Add(end.EventId));
    }
    transaction.Commit();
}

// Counts events that wait for a retry or behind an older one too, so it can be above zero while
// DueEvents returns nothing.
int64_t TPostgresMessageStore::PendingEvents(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    return Db.Exec("SELECT count(*) FROM events WHERE delivered_ms IS NULL AND given_up = 0 AND created_ms > $1::bigint",
                   TPgParams().Add(SinceMs))
        .Integer(0, 0);
}

std::optional<TEventRecord> TPostgresMessageStore::NextCommandEvent(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    // The same event comes back on each call until CommandRan clears its flag, so a stop in
    // between makes the command run again rather than get lost. The flag is independent of whether
    // the event was delivered.
    const std::vector<TEventRecord> events =
        ReadEvents(Db.Exec(std::string("SELECT ") + EventColumns +
                               " FROM events WHERE command_pending = 1 AND created_ms > $1::bigint ORDER BY id LIMIT 1",
                           TPgParams().Add(SinceMs)));
    if (events.empty())
        return std::nullopt;
    return events.front();
}

void TPostgresMessageStore::CommandRan(int64_t EventId)
{
    std::lock_guard hold(Lock);
    Db.Exec("UPDATE events SET command_pending = 0 WHERE id = $1::bigint", TPgParams().Add(EventId));
}

// Suppose event 5 is due at 9000 and event 8 of the same message at 1000. The answer is 9000; with
// 1000 a caller would wake early and get nothing from DueEvents. No value means that no event is
// waiting.
std::optional<int64_t> TPostgresMessageStore::NextEventDueMs(int64_t SinceMs)
{
    std::lock_guard hold(Lock);
    // Of each message only its oldest undelivered event, as DueEvents gives them.
    return Db.Exec("SELECT min(next_attempt_ms) FROM events e WHERE delivered_ms IS NULL AND given_up = 0 "
                   "AND created_ms > $1::bigint AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                   "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                   "p.given_up = 0 AND p.created_ms > $1::bigint)",
                   TPgParams().Add(SinceMs))
        .OptionalInteger(0, 0);
}

std::optional<int64_t> TPostgresMessageStore::FirstWaitingPartMs()
{
    std::lock_guard hold(Lock);
    return Db.Exec("SELECT min(received_ms) FROM received_parts WHERE message_id IS NULL").OptionalInteger(0, 0);
}

// Runs Work as one transaction, with Lock held throughout. When Work returns false or throws, the
// transaction is rolled back as it goes out of scope. The methods that take no Lock themselves,
// such as those below, are the ones that fit inside Work.
void TPostgresMessageStore::Transact(const std::function<bool()>& Work)
{
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    if (Work())
        transaction.Commit();
}

// The server frees this lock when the transaction ends, so it protects only inside one; called on
// its own it would be gone as soon as the statement finished.
void TPostgresMessageStore::LockReceivedParts() { Db.Exec(ReceivedLock); }

// Finds rows with the same sender, reference, count and part number, whether or not they were
// joined already, so a part that comes twice can be recognised. IS NOT DISTINCT FROM makes two
// missing references count as equal, where = would find nothing.
std::vector<TSqlMessageStore::TPartRow> TPostgresMessageStore::SameParts(const TReceivedPart& Part)
{
    TPgParams key;
    key.Add(Part.Sender).Add(OptionalInt64(Part.Reference)).Add(int64_t{Part.Count}).Add(int64_t{Part.Sequence});
    return ReadPartRows(Db.Exec(std::string("SELECT id, ") + ReceivedPartColumns + ReceivedPartsOf +
                                    "part_no = $4::int",
                                key));
}

// The same key without the part number, limited to parts not joined yet and in the order they were
// stored.
std::vector<TSqlMessageStore::TPartRow> TPostgresMessageStore::WaitingParts(const TReceivedPart& Part)
{
    TPgParams key;
    key.Add(Part.Sender).Add(OptionalInt64(Part.Reference)).Add(int64_t{Part.Count});
    return ReadPartRows(Db.Exec(std::string("SELECT id, ") + ReceivedPartColumns + ReceivedPartsOf +
                                    "message_id IS NULL ORDER BY id",
                                key));
}

std::vector<TSqlMessageStore::TPartRow> TPostgresMessageStore::AllWaitingParts()
{
    return ReadPartRows(Db.Exec(std::string("SELECT id, ") + ReceivedPartColumns +
                                " FROM received_parts WHERE message_id IS NULL ORDER BY id"));
}

// Writes the message made of Parts, which must not be empty. Route, part count and reference come
// from the first part and stand for the whole. The state is received, so the queue's statements
// pass it by. The rows of the parts still wait until JoinPart is called for each, which belongs in
// the same transaction so that no part is joined twice.
int64_t TPostgresMessageStore::InsertReceivedMessage(const std::vector<TReceivedPart>& Parts, bool Complete,
                                                     int64_t NowMs)
{
    const TReceivedPart& first = Parts.front();
    TPgParams params;
    params.Add(first.Sender).Add(NumberDigits(first.Sender)).Add(JoinedText(Parts)).Add(JoinedCentreMs(Parts));
    params.Add(NowMs).Add(int64_t{first.Route}).Add(int64_t{first.Count}).Add(OptionalInt64(first.Reference));
    params.Add(int64_t{Complete});
    return Db.Exec("INSERT INTO messages (outgoing, number, digits, text, state, centre_ms, created_ms, updated_ms, "
                   "next_attempt_ms, route, part_count, reference, complete) VALUES (0, $1::text, $2::text, $3::text, "
                   "'received', $4::bigint, $5::bigint, $5::bigint, $5::bigint, $6::int, $7::int, $8::int, $9::int) "
                   "RETURNING id",
                   params)
        .Integer(0, 0);
}

void TPostgresMessageStore::JoinPart(int64_t RowId, int64_t MessageId)
{
    // Once message_id is set the part leaves WaitingParts and FirstWaitingPartMs, and Load finds
    // it under its message.
    Db.Exec("UPDATE received_parts SET message_id = $1::bigint WHERE id = $2::bigint",
            TPgParams().Add(MessageId).Add(RowId));
}
