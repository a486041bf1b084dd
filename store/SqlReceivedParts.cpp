/*
 * Stores received message parts and builds received messages from them, with each public call's
 * work in one transaction through Transact. A new part is weighed against the stored rows of the
 * same sender, reference and count, and is then dropped as known, kept waiting, or made to trigger
 * a join. A join inserts the message's row and writes its id into the parts, so a null message_id
 * marks a waiting part throughout. Overdue groups take the same join, as incomplete messages.
 */
#include "store/SqlMessageStore.h"

#include "store/DeliveryRule.h"
#include "store/OptionalNumbers.h"
#include "store/Reassembly.h"
#include "store/SqlRows.h"
#include "store/StoreColumns.h"

namespace {

std::vector<TReceivedPart> PartsOf(const std::vector<TSqlMessageStore::TPartRow>& Rows)
{
    std::vector<TReceivedPart> parts;
    for (const TSqlMessageStore::TPartRow& row : Rows)
        parts.push_back(row.Part);
    return parts;
}

// The rows of one sender's parts under a reference and count (?1 to ?3), and a condition.
std::string PartsOfSender(const TSqlDialect& Dialect, const char* Condition)
{
    // A part may have no reference, and SQL's plain = is never true for null, hence the dialect's
    // null-safe operator. Condition becomes SQL text, so values belong in bound parameters.
    return std::string("SELECT id, ") + ReceivedPartColumns + " FROM received_parts WHERE sender = ?1 AND reference" +
           Dialect.NullSafeEquals + "?2 AND part_count = ?3 AND " + Condition;
}

} // namespace

std::vector<TSqlMessageStore::TPartRow> TSqlMessageStore::PartRows(TSqlStatement& Query)
{
    // Column 0 is the row id and the part's columns start at 1, so a statement passed in must
    // select them in that order.
    return ReadAll(Query, [](const TSqlStatement& Row) { return TPartRow{Row.Integer(0), ReadReceivedPart(Row, 1)}; });
}

// Finds joined parts as well as waiting ones, so a repeat is still seen after its message was
// built.
std::vector<TSqlMessageStore::TPartRow> TSqlMessageStore::SameParts(const TReceivedPart& Part)
{
    const auto known = Query(PartsOfSender(Session->Dialect(), "part_no = ?4"));
    known->Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    known->Bind(4, int64_t{Part.Sequence});
    return PartRows(*known);
}

std::vector<TSqlMessageStore::TPartRow> TSqlMessageStore::WaitingParts(const TReceivedPart& Part)
{
    const auto waiting = Query(PartsOfSender(Session->Dialect(), "message_id IS NULL ORDER BY id"));
    waiting->Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    return PartRows(*waiting);
}

int64_t TSqlMessageStore::InsertReceivedPart(const TReceivedPart& Part)
{
    const auto insert = Query(std::string("INSERT INTO received_parts (") + ReceivedPartColumns +
                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    insert->Bind(1, Part.Sender).Bind(2, OptionalInt64(Part.Reference)).Bind(3, int64_t{Part.Count});
    insert->Bind(4, int64_t{Part.Sequence}).Bind(5, Part.Text).Bind(6, int64_t{Part.Route});
    insert->Bind(7, Part.CentreMs).Bind(8, Part.ReceivedMs).Step();
    const int64_t id = insert->Integer(0);
    insert->Run();
    return id;
}

// The received message of Rows (first come first), Complete or not, with its parts joined to it; its id.
int64_t TSqlMessageStore::JoinReceivedParts(const std::vector<TPartRow>& Rows, bool Complete, int64_t NowMs)
{
    const std::vector<TReceivedPart> parts = PartsOf(Rows);
    // Rows must not be empty: sender, route, count and reference of the message come from its
    // first part.
    const TReceivedPart& first = parts.front();
    const auto insert = Query("INSERT INTO messages (outgoing, number, digits, text, state, centre_ms, created_ms, "
                              "updated_ms, next_attempt_ms, route, part_count, reference, complete) "
                              "VALUES (0, ?1, ?2, ?3, 'received', ?4, ?5, ?5, ?5, ?6, ?7, ?8, ?9) RETURNING id");
    insert->Bind(1, first.Sender).Bind(2, NumberDigits(first.Sender)).Bind(3, JoinedText(parts));
    insert->Bind(4, JoinedCentreMs(parts)).Bind(5, NowMs).Bind(6, int64_t{first.Route});
    insert->Bind(7, int64_t{first.Count}).Bind(8, OptionalInt64(first.Reference)).Bind(9, int64_t{Complete});
    insert->Step();
    const int64_t id = insert->Integer(0);
    insert->Run();
    const auto join = Query("UPDATE received_parts SET message_id = ? WHERE id = ?");
    for (const TPartRow& row : Rows)
        join->Bind(1, id).Bind(2, row.RowId).Run();
    return id;
}

TReceivedOutcome TSqlMessageStore::RecordReceived(const TReceivedPart& Part)
{
    TReceivedOutcome outcome;
    Transact([&] {
        // Taken before both reads, because the arrival is judged from what they find and a part
        // written in between would make that judgement stale.
        Session->LockTable("received_parts");
        const std::vector<TPartRow> same = SameParts(Part);
        std::vector<TPartRow> waiting = WaitingParts(Part);
        outcome = {ArrivalOf(PartsOf(same), PartsOf(waiting), Part), {}};
        switch (outcome.Arrival) {
        case TPartArrival::Duplicate:
            // Nothing was written; the caller still gets outcome, with no messages in it.
            return false;
        case TPartArrival::Waiting:
            InsertReceivedPart(Part);
            break;
        case TPartArrival::StartsAnother:
            // The older parts close as an incomplete message; waiting was read before the insert,
            // so the new part is left out and waits on its own.
            outcome.Messages.push_back(JoinReceivedParts(waiting, false, Part.ReceivedMs));
            InsertReceivedPart(Part);
            break;
        case TPartArrival::Completes:
            // The new row goes last, keeping first come first: with parts 1 and 3 of 3 waiting,
            // the arrival of part 2 joins rows in the order 1, 3, 2.
            waiting.push_back({InsertReceivedPart(Part), Part});
            outcome.Messages.push_back(JoinReceivedParts(waiting, true, Part.ReceivedMs));
            break;
        }
        return true;
    });
    return outcome;
}

std::vector<int64_t> TSqlMessageStore::CloseOverdueParts(int64_t NowMs, int64_t TimeoutMs)
{
    std::vector<int64_t> messages;
    Transact([&] {
        messages.clear();
        Session->LockTable("received_parts");
        const std::vector<TPartRow> rows =
            PartRows(*Query(std::string("SELECT id, ") + ReceivedPartColumns +
                            " FROM received_parts WHERE message_id IS NULL ORDER BY id"));
        // Groups hold indexes into rows, which fit because PartsOf keeps the order: a group of 0
        // and 2 takes rows[0] and rows[2].
        for (const std::vector<size_t>& group : OverdueGroups(PartsOf(rows), NowMs, TimeoutMs)) {
            std::vector<TPartRow> members;
            for (const size_t i : group)
                members.push_back(rows[i]);
            messages.push_back(JoinReceivedParts(members, false, NowMs));
        }
        return true;
    });
    return messages;
}

std::optional<int64_t> TSqlMessageStore::FirstWaitingPartMs()
{
    std::optional<int64_t> first;
    Transact([&] {
        // An aggregate over no rows still yields one row, holding null, so an empty result means
        // that no part waits.
        const auto row = Query("SELECT min(received_ms) FROM received_parts WHERE message_id IS NULL");
        row->Step();
        first = row->OptionalInteger(0);
        return true;
    });
    return first;
}
