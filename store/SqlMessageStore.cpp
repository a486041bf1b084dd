/*
 * Keeps the message queue in SQL: Submit and Record put messages in, Claim leases one to a
 * dispatcher, RecordPart and EndAttempt write down how its sending goes, and Cancel, ExpireOverdue
 * and ReleaseLeases change states from outside. The work runs in Transact callbacks, which return
 * false when nothing is to be kept; WritePart, ClaimIn, EndAttemptIn and EndIn must be called
 * inside one. State sending plus lease_owner form the lease: updates test both, and their row
 * count tells whether the claimer still holds it. Statement texts and Bind calls share parameter
 * numbers and must change together.
 */
#include "store/SqlMessageStore.h"

#include <algorithm>

#include "store/DeliveryRule.h"
#include "store/OptionalNumbers.h"
#include "store/SqlRows.h"
#include "store/StoreColumns.h"

namespace {

constexpr const char* NewMessageColumns = "outgoing, number, digits, text, state, priority, report, created_ms, "
                                          "updated_ms, valid_until_ms, next_attempt_ms, token_name";

// "(substr(digits, 1, ?First) = ?First+1 OR ...)" for Count prefixes, a length and a prefix each.
std::string PrefixCondition(size_t Count, int First)
{
    // Two prefixes from First 2 give "(substr(digits, 1, ?2) = ?3 OR substr(digits, 1, ?4) = ?5)".
    // Count 0 would give "()", which is no condition, so ClaimIn and QueuedFor return early
    // without prefixes.
    std::string condition = "(";
    for (size_t i = 0; i < Count; ++i) {
        const int length = First + 2 * static_cast<int>(i);
        condition += (i ? " OR " : "") + std::string("substr(digits, 1, ?") + std::to_string(length) + ") = ?" +
                     std::to_string(length + 1);
    }
    return condition + ")";
}

// Binds the parameters of PrefixCondition from index First on; the index after them.
int BindPrefixes(TSqlStatement& Statement, int First, const std::vector<std::string>& Prefixes)
{
    // Prefix "4179" binds 4 and then "4179". The length is a parameter too, so the statement's
    // text depends on the number of prefixes and not on their values.
    int index = First;
    for (const std::string& prefix : Prefixes) {
        Statement.Bind(index++, static_cast<int64_t>(prefix.size()));
        Statement.Bind(index++, prefix);
    }
    return index;
}

// The values of Count new messages, ?1 being the moment and 7 parameters a message after it.
std::string NewMessageRows(size_t Count)
{
    // Message 0 uses ?2 to ?8 and message 1 uses ?9 to ?15 (2 + 7 * 1 = 9). The shared ?1 fills
    // created, updated and next attempt, so a new message is due at once. NULLIF stores an empty
    // token name as NULL.
    std::string rows;
    for (size_t m = 0; m < Count; ++m) {
        const auto p = [m](int k) {
            std::string name(1, '?');
            return name.append(std::to_string(2 + 7 * m + static_cast<size_t>(k)));
        };
        rows += std::string(m ? ", " : "") + "(1, " + p(0) + ", " + p(1) + ", " + p(2) + ", 'queued', " + p(3) + ", " +
                p(4) + ", ?1, ?1, " + p(5) + ", ?1, NULLIF(" + p(6) + ", ''))";
    }
    return rows;
}

} // namespace

// The constructor uses the session before any call can come.
TSqlMessageStore::TSqlMessageStore(std::unique_ptr<TSqlSession> Session)
    : Session(std::move(Session)), Where(this->Session->Location())
{
    // The bare name Session is the parameter here, already moved from and null, hence this->.
    // Where is initialised through the member as well, so Session must be declared before Where in
    // the class.
    this->Session->NotifyCommits(CommitSignal, CommitChannel);
}

// Answered from the copy taken at construction, without touching the session.
std::string TSqlMessageStore::Location() const { return Where; }

std::vector<TSubmitted> TSqlMessageStore::Submit(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    std::vector<TSubmitted> submitted;
    Transact([&] {
        // Messages without client references need no look-up of earlier ones: they go as many
        // to a statement as the dialect takes (SubmitNew).
        const bool referenced = std::any_of(Messages.begin(), Messages.end(),
                                            [](const TNewMessage& M) { return !M.ClientRef.empty(); });
        // Emptied inside the callback, so that running it again could not append to an earlier
        // run's results.
        submitted.clear();
        if (!referenced)
            submitted = SubmitNew(Messages, NowMs);
        // One client reference anywhere sends the whole batch this way, message by message and in
        // order, so that a repeat within the batch finds the message made just before it.
        for (size_t m = 0; referenced && m < Messages.size(); ++m)
            submitted.push_back(SubmitReferenced(Messages[m], NowMs));
        Session->Notify(QueueChannel);
        return true;
    });
    return submitted;
}

std::vector<TSubmitted> TSqlMessageStore::SubmitNew(const std::vector<TNewMessage>& Messages, int64_t NowMs)
{
    const size_t rows = Session->Dialect().RowsPerInsert;
    std::vector<TSubmitted> submitted;
    // With 100 rows to a statement, 250 messages go as 100, 100 and 50. The last batch may be
    // shorter, which is why the statement is built anew for each. All batches share the caller's
    // transaction, so the call stays all or none.
    for (size_t from = 0; from < Messages.size(); from += rows) {
        const size_t count = std::min(rows, Messages.size() - from);
        const auto insert = Query(std::string("INSERT INTO messages (") + NewMessageColumns + ") VALUES " +
                                  NewMessageRows(count) + " RETURNING id");
        insert->Bind(1, NowMs);
        // ?1 is the moment; the step of 7 below must match NewMessageRows.
        int first = 2;
        for (size_t m = from; m < from + count; ++m) {
            const TNewMessage& message = Messages[m];
            insert->Bind(first, message.Number).Bind(first + 1, NumberDigits(message.Number));
            insert->Bind(first + 2, message.Text).Bind(first + 3, int64_t{message.Priority});
            insert->Bind(first + 4, int64_t{message.Report}).Bind(first + 5, message.ValidUntilMs);
            insert->Bind(first + 6, message.Token);
            first += 7;
        }
        // The rows take their ids in the order they are given.
        std::vector<int64_t> ids = ReadAll(*insert, [](const TSqlStatement& Row) { return Row.Integer(0); });
        // RETURNING promises no order for its rows. Sorting puts the ids back in step with
        // Messages, since callers match results to messages by position alone.
        std::sort(ids.begin(), ids.end());
        for (const int64_t id : ids)
            submitted.push_back({id, TMessageState::Queued, false});
    }
    return submitted;
}

// A message whose token already submitted its client reference (none for no reference) gives
// the message it made then.
TSubmitted TSqlMessageStore::SubmitReferenced(const TNewMessage& Message, int64_t NowMs)
{
    // The conflict target repeats the WHERE of a partial unique index. An empty reference becomes
    // NULL through NULLIF, falls outside that index and so is always inserted. DO NOTHING returns
    // no row, which is how a repeat is recognised below.
    const auto insert = Query(std::string("INSERT INTO messages (") + NewMessageColumns + ", client_ref) VALUES (1, ?2, "
                              "?3, ?4, 'queued', ?5, ?6, ?1, ?1, ?7, ?1, NULLIF(?8, ''), NULLIF(?9, '')) "
                              "ON CONFLICT (token_name, client_ref) WHERE client_ref IS NOT NULL DO NOTHING RETURNING id");
    insert->Bind(1, NowMs).Bind(2, Message.Number).Bind(3, NumberDigits(Message.Number)).Bind(4, Message.Text);
    insert->Bind(5, int64_t{Message.Priority}).Bind(6, int64_t{Message.Report}).Bind(7, Message.ValidUntilMs);
    insert->Bind(8, Message.Token).Bind(9, Message.ClientRef);
    if (insert->Step()) {
        // The id is read before Run goes on with the same statement.
        const TSubmitted made{insert->Integer(0), TMessageState::Queued, false};
        insert->Run();
        return made;
    }
    const auto earlier = Query("SELECT id, state FROM messages WHERE token_name = ?1 AND client_ref = ?2");
    earlier->Bind(1, Message.Token).Bind(2, Message.ClientRef);
    // The insert met a conflict, yet the row is not there. Throwing fails the whole Submit rather
    // than leave one message without an answer.
    if (!earlier->Step())
        throw EStoreError("Message store " + Session->Location() + ": the message of reference " + Message.ClientRef +
                          " vanished");
    // The state is the earlier message's present one, perhaps already sent or failed; the final
    // true marks it as not new.
    return {earlier->Integer(0), StateColumn(*earlier, 1), true};
}

int64_t TSqlMessageStore::Record(const TFinishedMessage& Message, int64_t NowMs)
{
    const bool failed = Message.State == TMessageState::Failed;
    int64_t id = 0;
    Transact([&] {
        // ?1 fills both outgoing and attempts: a finished send counts one attempt, a received
        // message none. ?6 fills all three times.
        const auto insert = Query("INSERT INTO messages (outgoing, number, digits, text, state, created_ms, "
                                  "updated_ms, next_attempt_ms, attempts, route, part_count, last_error, centre_ms) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, ?6, ?1, ?7, ?8, ?9, ?10) RETURNING id");
        insert->Bind(1, int64_t{Message.Outgoing}).Bind(2, Message.Number).Bind(3, NumberDigits(Message.Number));
        insert->Bind(4, Message.Text).Bind(5, std::string(MessageStateName(Message.State))).Bind(6, NowMs);
        insert->Bind(7, int64_t{Message.Route}).Bind(8, int64_t{Message.PartCount});
        // The phone's reply is an error only for a failed message; for others it is kept with the
        // parts alone.
        insert->Bind(9, failed ? Message.PhoneReply : std::string()).Bind(10, Message.CentreMs);
        insert->Step();
        id = insert->Integer(0);
        insert->Run();
        if (Message.Outgoing)
            RecordFinishedSend(id, Message, NowMs);
        return true;
    });
    return id;
}

// The parts and the one attempt of a finished send.
void TSqlMessageStore::RecordFinishedSend(int64_t Id, const TFinishedMessage& Message, int64_t NowMs)
{
    // One outcome stands for all parts: a failed message of 3 parts gets three refused rows, each
    // with the same reply.
    const bool failed = Message.State == TMessageState::Failed;
    const std::string partState = PartStateName(failed ? TPartState::Refused : TPartState::Submitted);
    const auto part = Query("INSERT INTO parts (message_id, part_no, part_count, state, route, phone_reply, "
                            "updated_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (int n = 1; n <= Message.PartCount; ++n) {
        part->Bind(1, Id).Bind(2, int64_t{n}).Bind(3, int64_t{Message.PartCount}).Bind(4, partState);
        part->Bind(5, int64_t{Message.Route}).Bind(6, Message.PhoneReply).Bind(7, NowMs);
        part->Run();
    }
    // Number 1 agrees with the attempts count Record stored. The start and end are the same
    // moment, as only the outcome is known.
    Query("INSERT INTO attempts (message_id, attempt_no, route, started_ms, ended_ms, error) "
          "VALUES (?1, 1, ?2, ?3, ?3, ?4)")
        ->Bind(1, Id)
        .Bind(2, int64_t{Message.Route})
        .Bind(3, NowMs)
        .Bind(4, failed ? Message.PhoneReply : std::string())
        .Run();
}

std::optional<TMessageDetail> TSqlMessageStore::Claim(const TClaimRequest& Request)
{
    std::optional<TMessageDetail> claimed;
    Transact([&] {
        claimed = ClaimIn(Request);
        return true;
    });
    return claimed;
}

// Only outgoing messages are ever queued or sending: the queue's statements test the state
// alone, so that they go by the state index, never through the whole history.
std::optional<TMessageDetail> TSqlMessageStore::ClaimIn(const TClaimRequest& Request)
{
    // A route without prefixes claims nothing; it does not claim everything.
    if (Request.Prefixes.empty())
        return std::nullopt;
    // First parameter after the prefixes: three of them take ?2 to ?7, so the claimer is ?8, the
    // lease's end ?9 and the route ?10.
    const int next = 2 + 2 * static_cast<int>(Request.Prefixes.size());
    // A message can be claimed from the queue, when due and still valid, or from a claimer whose
    // lease ran out: a lease until 5000 can be taken at 5001, not at 5000. The second case does
    // not look at the validity, since that sending had already begun.
    const std::string pick = Session->Dialect().ClaimPick(
        "state = 'queued' AND next_attempt_ms <= ?1 AND (valid_until_ms IS NULL OR valid_until_ms > ?1)",
        "state = 'sending' AND lease_until_ms < ?1", PrefixCondition(Request.Prefixes.size(), 2));
    // Choosing and leasing are one statement, so no other claim can come between them. RETURNING
    // gives the row as updated: Attempts already counts this attempt.
    const auto lease = Query("UPDATE messages SET state = 'sending', lease_owner = ?" + std::to_string(next) +
                             ", lease_until_ms = ?" + std::to_string(next + 1) + ", attempts = attempts + 1, route = ?" +
                             std::to_string(next + 2) + ", updated_ms = ?1 WHERE id = (" + pick + ") RETURNING " +
                             MessageColumns);
    lease->Bind(1, Request.NowMs);
    BindPrefixes(*lease, 2, Request.Prefixes);
    lease->Bind(next, Request.Claimer).Bind(next + 1, Request.NowMs + Request.LeaseMs);
    lease->Bind(next + 2, int64_t{Request.Route});
    if (!lease->Step())
        return std::nullopt;
    TMessageDetail claimed{ReadMessage(*lease), {}, {}, {}};
    lease->Run();
    const TStoredMessage& m = claimed.Message;
    // attempt_no is the raised attempts count. EndAttemptIn and ReleaseLeases find the current
    // attempt by that equality.
    Query("INSERT INTO attempts (message_id, attempt_no, route, started_ms) VALUES (?, ?, ?, ?)")
        ->Bind(1, m.Id)
        .Bind(2, int64_t{m.Attempts})
        .Bind(3, int64_t{m.Route})
        .Bind(4, Request.NowMs)
        .Run();
    // A first claim has no parts recorded (each record sets part_count) and no other attempt.
    if (m.PartCount > 0)
        claimed.Parts = LoadParts(m.Id);
    // A first attempt is built from what was just inserted, which spares a query; a later one
    // needs the history.
    claimed.Attempts = m.Attempts > 1 ? LoadAttempts(m.Id) : std::vector{FirstAttempt(m, Request.NowMs)};
    return claimed;
}

bool TSqlMessageStore::WritePart(const TPartRecord& Part, const std::string& Claimer)
{
    const std::optional<int64_t> reference = OptionalInt64(Part.Reference);
    // This update is also the lease test, so it must come first: when it changes no row, the
    // claimer has lost the message and the part is not written.
    if (Query("UPDATE messages SET part_count = ?, reference = ?, updated_ms = ? "
              "WHERE id = ? AND state = 'sending' AND lease_owner = ?")
            ->Bind(1, int64_t{Part.PartCount})
            .Bind(2, reference)
            .Bind(3, Part.UpdatedMs)
            .Bind(4, Part.MessageId)
            .Bind(5, Claimer)
            .Run() != 1)
        return false;
    // Whether the message asked for reports comes from its row, whoever records the part.
    const auto part = Query("INSERT INTO parts (message_id, part_no, part_count, reference, state, route, "
                            "phone_reply, updated_ms, phone_ref, reports_asked) VALUES (?1, ?, ?, ?, ?, ?, ?, ?, ?, "
                            "(SELECT report FROM messages WHERE id = ?1)) "
                            "ON CONFLICT (message_id, part_no) DO UPDATE SET part_count = excluded.part_count, "
                            "reference = excluded.reference, state = excluded.state, route = excluded.route, "
                            "phone_reply = excluded.phone_reply, updated_ms = excluded.updated_ms, "
                            "phone_ref = excluded.phone_ref");
    // A plain ? takes the number after the highest so far, so those following ?1 are ?2 to ?9.
    // Recording a part again, say first as writing and then as submitted, updates its one row;
    // reports_asked is not in the update list and keeps its first value.
    part->Bind(1, Part.MessageId).Bind(2, int64_t{Part.PartNo}).Bind(3, int64_t{Part.PartCount});
    part->Bind(4, reference).Bind(5, std::string(PartStateName(Part.State))).Bind(6, int64_t{Part.Route});
    part->Bind(7, Part.PhoneReply).Bind(8, Part.UpdatedMs).Bind(9, OptionalInt64(Part.PhoneRef)).Run();
    return true;
}

TPartRecorded TSqlMessageStore::RecordPart(const TPartRecord& Part, const std::string& Claimer)
{
    TPartRecorded recorded;
    Transact([&] {
        // Without the lease the result stays at its defaults and no status report is matched.
        if (!WritePart(Part, Claimer))
            return false;
        recorded = {true, MatchEarlyReports(Part)};
        return true;
    });
    return recorded;
}

bool TSqlMessageStore::MarkResumed(int64_t MessageId, const std::string& Claimer)
{
    bool marked = false;
    Transact([&] {
        // Marking a message already marked still changes one row, so true means that the lease is
        // held, not that the mark is new.
        marked = Query("UPDATE messages SET resumed = 1 WHERE id = ? AND state = 'sending' AND lease_owner = ?")
                     ->Bind(1, MessageId)
                     .Bind(2, Claimer)
                     .Run() == 1;
        return marked;
    });
    return marked;
}

bool TSqlMessageStore::EndAttemptIn(const TAttemptEnd& End)
{
    // Part numbers start at 1, so 0 means no part to remove. The deletion comes before the lease
    // test below; callers must return false from Transact when this method does, or it would be
    // kept for a claimer that lost the lease.
    if (End.UnwrittenPart > 0)
        Query("DELETE FROM parts WHERE message_id = ? AND part_no = ?")
            ->Bind(1, End.MessageId)
            .Bind(2, int64_t{End.UnwrittenPart})
            .Run();
    // RetryAtMs is written whatever the new state is, but claims look at it only for queued
    // messages.
    const auto message = Query("UPDATE messages SET state = ?, last_error = ?, next_attempt_ms = ?, updated_ms = ?, "
                               "lease_owner = NULL, lease_until_ms = NULL "
                               "WHERE id = ? AND state = 'sending' AND lease_owner = ?");
    message->Bind(1, std::string(MessageStateName(End.State))).Bind(2, End.Error).Bind(3, End.RetryAtMs);
    if (message->Bind(4, End.NowMs).Bind(5, End.MessageId).Bind(6, End.Claimer).Run() != 1)
        return false;
    // The update above leaves attempts alone, so it still names the attempt being ended.
    Query("UPDATE attempts SET ended_ms = ?1, error = ?2 WHERE message_id = ?3 AND "
          "attempt_no = (SELECT attempts FROM messages WHERE id = ?3)")
        ->Bind(1, End.NowMs)
        .Bind(2, End.Error)
        .Bind(3, End.MessageId)
        .Run();
    // Only a message going back to the queue gives waiting dispatchers something to claim.
    if (End.State == TMessageState::Queued)
        Session->Notify(QueueChannel);
    return true;
}

TAttemptEnded TSqlMessageStore::EndIn(const TAttemptEnd& End)
{
    // Checked before anything is written, for instance against a move from sending to received.
    if (!MessageStateMayBecome(TMessageState::Sending, End.State))
        return {};
    // The last part has to be written before EndAttemptIn, which clears the lease that WritePart
    // tests.
    if (End.LastPart && !WritePart(*End.LastPart, End.Claimer))
        return {};
    TAttemptEnded ended{true, End.LastPart ? MatchEarlyReports(*End.LastPart) : std::vector<TDeliveryChange>{}, {}};
    // A failure here returns a fresh result, dropping the changes already gathered in ended,
    // because the caller will not keep the transaction.
    if (!EndAttemptIn(End))
        return {};
    // Only reports settle a sent message, and none match one that asked for none.
    if (End.State == TMessageState::Sent && (!End.LastPart || End.LastPart->ReportsAsked))
        ended.Settled = SettledBy(Load(End.MessageId));
    // Settling follows the move to sent, in the same transaction, so the final state is built on
    // rows that already hold the last part and its early reports.
    if (ended.Settled)
        WriteSettled(*ended.Settled, End.NowMs);
    return ended;
}

TAttemptEnded TSqlMessageStore::EndAttempt(const TAttemptEnd& End)
{
    TAttemptEnded ended;
    Transact([&] {
        ended = EndIn(End);
        // Held decides: a lost lease or a forbidden state keeps nothing, not even a last part
        // already written.
        return ended.Held;
    });
    return ended;
}

TEndAndClaim TSqlMessageStore::EndAttemptAndClaim(const TAttemptEnd& End, const TClaimRequest& Next,
                                                  const TClaimOpening& Opening)
{
    TEndAndClaim done;
    Transact([&] {
        TAttemptEnded ended = EndIn(End);
        // A dispatcher that lost its lease gets no next message from this call either; both
        // results stay at their defaults.
        if (!ended.Held)
            return false;
        // The claim sees the ended attempt, so a message put back with RetryAtMs no later than
        // Next.NowMs may be claimed again at once.
        done = {std::move(ended), ClaimIn(Next)};
        // WritePart finds the lease ClaimIn has just given to Next.Claimer. With nothing to claim,
        // or no record from Opening, the ended attempt is still kept.
        if (done.Next)
            if (const std::optional<TPartRecord> opened = Opening(*done.Next))
                WritePart(*opened, Next.Claimer);
        return true;
    });
    return done;
}

int TSqlMessageStore::ReleaseLeases(const std::string& Claimer, int64_t NowMs)
{
    int released = 0;
    Transact([&] {
        // The attempts come first: they are found through the messages' lease, which the next
        // statement clears. ended_ms IS NULL protects an attempt that already has its end.
        Query("UPDATE attempts SET ended_ms = ?1, error = ?3 WHERE ended_ms IS NULL AND message_id IN (SELECT id "
              "FROM messages WHERE state = 'sending' AND lease_owner = ?2) AND attempt_no = (SELECT attempts FROM "
              "messages m WHERE m.id = message_id)")
            ->Bind(1, NowMs)
            .Bind(2, Claimer)
            .Bind(3, std::string(InterruptedAttempt))
            .Run();
        // The lease's end is not looked at, so leases still running are released too. attempts is
        // not lowered: after an interrupted attempt 2 the next claim starts attempt 3.
        released = Query("UPDATE messages SET state = 'queued', next_attempt_ms = ?1, updated_ms = ?1, "
                         "lease_owner = NULL, lease_until_ms = NULL WHERE state = 'sending' AND lease_owner = ?2")
                       ->Bind(1, NowMs)
                       .Bind(2, Claimer)
                       .Run();
        if (released > 0)
            Session->Notify(QueueChannel);
        return true;
    });
    return released;
}

int TSqlMessageStore::ExpireOverdue(int64_t NowMs)
{
    int expired = 0;
    Transact([&] {
        // A validity until 9000 expires at 9000, while ClaimIn needs it to be later than now, so
        // no moment fits both. A NULL validity never satisfies the comparison, so such a message
        // does not expire.
        expired = Query("UPDATE messages SET state = 'expired', updated_ms = ?1, last_error = 'validity period passed' "
                        "WHERE state = 'queued' AND valid_until_ms <= ?1")
                      ->Bind(1, NowMs)
                      .Run();
        return true;
    });
    return expired;
}

TCancelOutcome TSqlMessageStore::Cancel(int64_t Id, int64_t NowMs)
{
    TCancelOutcome outcome = TCancelOutcome::NotFound;
    Transact([&] {
        // The state is tested and changed in one statement, so a message claimed meanwhile is not
        // cancelled while being sent.
        if (Query("UPDATE messages SET state = 'cancelled', updated_ms = ? WHERE id = ? AND outgoing = 1 AND "
                  "state = 'queued'")
                ->Bind(1, NowMs)
                .Bind(2, Id)
                .Run() == 1) {
            outcome = TCancelOutcome::Cancelled;
            return true;
        }
        // This query only explains the refusal. A received message's id counts as not found, like
        // an unknown one.
        outcome = Query("SELECT 1 FROM messages WHERE id = ? AND outgoing = 1")->Bind(1, Id).Step()
                      ? TCancelOutcome::NotQueued
                      : TCancelOutcome::NotFound;
        return false;
    });
    return outcome;
}

TQueueSummary TSqlMessageStore::QueuedFor(const std::vector<std::string>& Prefixes)
{
    // Without prefixes the condition would be "()"; an empty summary is the answer for a route
    // that covers nothing.
    if (Prefixes.empty())
        return {};
    TQueueSummary summary;
    Transact([&] {
        // Messages waiting for a retry count as well, since next_attempt_ms is not tested. No
        // parameter precedes the prefixes here, so they start at ?1.
        const auto count = Query("SELECT count(*), min(created_ms) FROM messages WHERE state = 'queued' AND " +
                                 PrefixCondition(Prefixes.size(), 1));
        BindPrefixes(*count, 1, Prefixes);
        count->Step();
        // An empty queue gives 0 and no oldest moment, as min() over no rows is NULL.
        summary = {count->Integer(0), count->OptionalInteger(1)};
        return true;
    });
    return summary;
}

TStoreStatistics TSqlMessageStore::Statistics()
{
    TStoreStatistics statistics;
    Transact([&] {
        // A direction, route and state without messages has no row here; readers must take a
        // missing count as 0.
        const auto counts = Query("SELECT outgoing, route, state, count(*) FROM messages GROUP BY outgoing, route, state");
        statistics.Counts = ReadAll(*counts, [](const TSqlStatement& Row) {
            return TMessageCount{Row.Integer(0) != 0, static_cast<int>(Row.Integer(1)), StateColumn(Row, 2),
                               Row.Integer(3)};
        });
        // Over all routes together, unlike the counts.
        const auto oldest = Query("SELECT min(created_ms) FROM messages WHERE state = 'queued'");
        oldest->Step();
        statistics.OldestQueuedMs = oldest->OptionalInteger(0);
        return true;
    });
    return statistics;
}

// A statement, so that a database behind a connection reaches it.
void TSqlMessageStore::Probe()
{
    Transact([&] {
        Query("SELECT 1")->Run();
        // There is nothing to keep; the answer is that no exception was thrown.
        return false;
    });
}

void TSqlMessageStore::WriteBeats(const std::vector<TRouteBeat>& Beats)
{
    Transact([&] {
        // The 15 placeholders follow the order of RouteBeatColumns, and so must the Bind calls
        // below. A new column needs a placeholder, a SET entry and a Bind; without the SET entry
        // it would keep the value of the route's first heartbeat.
        const auto write = Query(std::string("INSERT INTO route_beats (") + RouteBeatColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (instance, route) DO UPDATE SET device = excluded.device, "
                                 "state = excluded.state, enabled = excluded.enabled, connected = excluded.connected, "
                                 "phone = excluded.phone, network = excluded.network, "
                                 "signal_reading = excluded.signal_reading, battery_reading = excluded.battery_reading, "
                                 "prefixes = excluded.prefixes, queued = excluded.queued, "
                                 "last_error = excluded.last_error, beat_ms = excluded.beat_ms, "
                                 "beat_every_ms = excluded.beat_every_ms");
        // A route missing from Beats keeps its old row: nothing is deleted here, its beat_ms just
        // stops moving.
        for (const TRouteBeat& b : Beats) {
            write->Bind(1, b.Instance).Bind(2, int64_t{b.Route}).Bind(3, b.Device);
            write->Bind(4, std::string(RouteBeatStateName(b.State))).Bind(5, int64_t{b.Enabled});
            write->Bind(6, int64_t{b.Connected}).Bind(7, b.Phone).Bind(8, b.Operator).Bind(9, b.Signal);
            write->Bind(10, b.Battery).Bind(11, b.Prefixes).Bind(12, b.Queued).Bind(13, b.LastError);
            write->Bind(14, b.BeatMs).Bind(15, b.BeatEveryMs).Run();
        }
        return true;
    });
}

std::vector<TRouteBeat> TSqlMessageStore::RouteBeats()
{
    std::vector<TRouteBeat> beats;
    Transact([&] {
        // Rows of stopped instances come too, whatever their age; InstanceIsDown tells them apart.
        // The statement is a temporary that lives until ReadAll has returned.
        beats = ReadAll(*Query(std::string("SELECT ") + RouteBeatColumns + " FROM route_beats ORDER BY instance, route"),
                        ReadRouteBeat);
        return true;
    });
    return beats;
}
