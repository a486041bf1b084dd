/*
 * Turns the current row of a statement into the store's records by column position alone. The
 * readers rely on the SELECT having listed its columns in the order of the matching list, so a
 * column added there has to be added here at the same place. Readers that take First can read a
 * record that starts further along a wider row. Stored names of states and kinds go through
 * lookups, and messages and events share StateColumn for theirs.
 */
#include "store/SqlRows.h"

#include "store/MessageStore.h"
#include "store/OptionalNumbers.h"

namespace {

// Narrows the stored 64-bit value; NULL arrives as 0, because Integer gives 0 for it.
int IntColumn(const TSqlStatement& Row, int Column) { return static_cast<int>(Row.Integer(Column)); }

} // namespace

TMessageState StateColumn(const TSqlStatement& Row, int Column)
{
    const std::string name = Row.Text(Column);
    const std::optional<TMessageState> state = MessageStateFromName(name);
    if (!state)
        throw EStoreError("Message store: unknown message state '" + name + "'");
    return *state;
}

// With First 0 the state is column 4; in a row that puts one id before the MessageColumns, First
// is 1 and the state is column 5.
TStoredMessage ReadMessageAt(const TSqlStatement& Row, int First)
{
    TStoredMessage m;
    m.Id = Row.Integer(First);
    m.Outgoing = Row.Integer(First + 1) != 0;
    m.Number = Row.Text(First + 2);
    m.Text = Row.Text(First + 3);
    m.State = StateColumn(Row, First + 4);
    m.Priority = IntColumn(Row, First + 5);
    m.Report = Row.Integer(First + 6) != 0;
    m.CreatedMs = Row.Integer(First + 7);
    m.UpdatedMs = Row.Integer(First + 8);
    // Read as optional so that no limit (NULL) stays apart from a limit of 0.
    m.ValidUntilMs = Row.OptionalInteger(First + 9);
    m.NextAttemptMs = Row.Integer(First + 10);
    m.Attempts = IntColumn(Row, First + 11);
    m.Route = IntColumn(Row, First + 12);
    m.PartCount = IntColumn(Row, First + 13);
    m.Reference = OptionalInt(Row.OptionalInteger(First + 14));
    m.Resumed = Row.Integer(First + 15) != 0;
    m.LastError = Row.Text(First + 16);
    m.CentreMs = Row.OptionalInteger(First + 17);
    m.ClientRef = Row.Text(First + 18);
    m.Complete = Row.Integer(First + 19) != 0;
    return m;
}

TStoredMessage ReadMessage(const TSqlStatement& Row) { return ReadMessageAt(Row, 0); }

TReceivedPart ReadReceivedPart(const TSqlStatement& Row, int First)
{
    TReceivedPart p;
    p.Sender = Row.Text(First);
    p.Reference = OptionalInt(Row.OptionalInteger(First + 1));
    p.Count = IntColumn(Row, First + 2);
    p.Sequence = IntColumn(Row, First + 3);
    p.Text = Row.Text(First + 4);
    p.Route = IntColumn(Row, First + 5);
    p.CentreMs = Row.OptionalInteger(First + 6);
    p.ReceivedMs = Row.Integer(First + 7);
    return p;
}

TReportRecord ReadReport(const TSqlStatement& Row, int First)
{
    TReportRecord r;
    r.Id = Row.Integer(First);
    r.Route = IntColumn(Row, First + 1);
    r.Reference = IntColumn(Row, First + 2);
    r.Recipient = Row.Text(First + 3);
    r.CentreMs = Row.OptionalInteger(First + 4);
    r.DischargeMs = Row.OptionalInteger(First + 5);
    r.Status = IntColumn(Row, First + 6);
    r.ReceivedMs = Row.Integer(First + 7);
    // ReportColumns turns a NULL message_id into 0, so 0 marks a report matched to no message.
    r.MessageId = Row.Integer(First + 8);
    r.PartNo = IntColumn(Row, First + 9);
    return r;
}

TEventRecord ReadEvent(const TSqlStatement& Row)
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
    // Text gives an empty string for NULL, so an event without a previous state leaves Previous
    // unset instead of failing the lookup.
    if (!Row.Text(5).empty())
        e.Previous = StateColumn(Row, 5);
    e.Route = IntColumn(Row, 6);
    e.Error = Row.Text(7);
    e.CreatedMs = Row.Integer(8);
    e.Attempts = IntColumn(Row, 9);
    return e;
}

TPartRecord ReadPart(const TSqlStatement& Row, int64_t MessageId)
{
    TPartRecord p;
    // PartColumns does not select the message's id, so the caller hands it in.
    p.MessageId = MessageId;
    p.PartNo = IntColumn(Row, 0);
    p.PartCount = IntColumn(Row, 1);
    p.Reference = OptionalInt(Row.OptionalInteger(2));
    const std::string state = Row.Text(3);
    const std::optional<TPartState> known = PartStateFromName(state);
    if (!known)
        throw EStoreError("Message store: unknown part state '" + state + "'");
    p.State = *known;
    p.Route = IntColumn(Row, 4);
    p.PhoneReply = Row.Text(5);
    p.UpdatedMs = Row.Integer(6);
    p.PhoneRef = OptionalInt(Row.OptionalInteger(7));
    p.Delivery = PartDeliveryFromName(Row.Text(8));
    // PartColumns fills columns 0 to 8, so 9 is the report's id; it is NULL when the join found no
    // report.
    if (!Row.IsNull(9))
        p.Report = ReadReport(Row, 9);
    return p;
}

TRouteBeat ReadRouteBeat(const TSqlStatement& Row)
{
    // The values fill the members in their order of declaration, so columns and members must keep
    // the same order.
    return {Row.Text(0),        IntColumn(Row, 1),   Row.Text(2),     StoredRouteBeatState(Row.Text(3)),
            Row.Integer(4) != 0, Row.Integer(5) != 0, Row.Text(6),     Row.Text(7),
            Row.Text(8),        Row.Text(9),         Row.Text(10),    Row.Integer(11),
            Row.Text(12),       Row.Integer(13),     Row.Integer(14)};
}
