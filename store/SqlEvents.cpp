/*
 * Hands out events whose webhook is due (DueDeliveries), writes how each delivery went
 * (EndDeliveries) and tells when to look again (NextEventDueMs). A second track on the same rows,
 * command_pending, is read by NextCommandEvent and cleared by CommandRan, whatever the webhook
 * does. An event is open while delivered_ms is NULL and given_up is 0, and the oldest open one of
 * a message holds back its later ones. DueDeliveries and NextEventDueMs both spell out that
 * condition and must stay alike.
 */
#include "store/SqlMessageStore.h"

#include <map>

#include "store/SqlRows.h"
#include "store/StoreColumns.h"

namespace {

// Must equal the number of columns in EventColumns: the event takes indexes 0 to 9 of a joined
// row, so the message starts at 10.
constexpr int EventColumnCount = 10;

} // namespace

// The due events with their messages' rows in one statement, then the received messages' parts
// in one more.
std::vector<TDueEvent> TSqlMessageStore::DueDeliveries(int64_t NowMs, int64_t SinceMs, int Limit)
{
    std::vector<TDueEvent> due;
    Transact([&] {
        // The inner NOT EXISTS does not ask whether the older event is due: if events 5 and 8
        // belong to one message and 5 waits for a retry, 8 stays back even when its own time has
        // come. An older event that was given up, or created at or before SinceMs, holds nothing
        // back.
        const auto rows = Query(std::string("SELECT * FROM (SELECT ") + EventColumns +
                                " FROM events e WHERE delivered_ms IS NULL AND given_up = 0 AND created_ms > ?2 "
                                "AND next_attempt_ms <= ?1 AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                                "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                                "p.given_up = 0 AND p.created_ms > ?2) ORDER BY id LIMIT ?3) e LEFT JOIN (SELECT " +
                                MessageColumns + " FROM messages) m ON m.id = e.message_id ORDER BY e.id");
        rows->Bind(1, NowMs).Bind(2, SinceMs).Bind(3, int64_t{Limit});
        due = ReadAll(*rows, [](const TSqlStatement& Row) {
            TDueEvent event{ReadEvent(Row), std::nullopt};
            // The LEFT JOIN leaves NULLs where the message row is gone; the event is still
            // delivered, without a message.
            if (!Row.IsNull(EventColumnCount))
                event.Message = TMessageDetail{ReadMessageAt(Row, EventColumnCount), {}, {}, {}};
            return event;
        });
        LoadReceivedParts(due);
        return true;
    });
    return due;
}

// The map points into Due, which must not grow or move meanwhile. One entry per message id is
// enough, because DueDeliveries gives at most one event of a message.
void TSqlMessageStore::LoadReceivedParts(std::vector<TDueEvent>& Due)
{
    std::map<int64_t, TMessageDetail*> received;
    for (TDueEvent& event : Due)
        if (event.Message && !event.Message->Message.Outgoing)
            received.emplace(event.Message->Message.Id, &*event.Message);
    // Standard SQL takes no empty IN list.
    if (received.empty())
        return;
    std::string ids;
    for (size_t i = 0; i < received.size(); ++i)
        ids += i ? ", ?" : "?";
    const auto parts = Query(std::string("SELECT message_id, ") + ReceivedPartColumns +
                             " FROM received_parts WHERE message_id IN (" + ids + ") ORDER BY part_no, id");
    int index = 1;
    for (const auto& [id, detail] : received)
        parts->Bind(index++, id);
    // Column 0 is the message id, so the part's own columns start at 1.
    while (parts->Step())
        received.at(parts->Integer(0))->ReceivedParts.push_back(ReadReceivedPart(*parts, 1));
}

void TSqlMessageStore::EndDeliveries(const std::vector<TDeliveryEnd>& Ends)
{
    Transact([&] {
        const auto delivered = Query("UPDATE events SET delivered_ms = ?, attempts = attempts + 1 WHERE id = ?");
        const auto failed = Query("UPDATE events SET attempts = attempts + 1, next_attempt_ms = ?, last_error = ?, "
                                  "given_up = ? WHERE id = ?");
        // Both outcomes count an attempt. A failed event keeps delivered_ms NULL and so comes due
        // again at RetryAtMs, unless GiveUp closes it, which also lets the message's next event
        // go.
        for (const TDeliveryEnd& end : Ends) {
            if (end.Delivered)
                delivered->Bind(1, end.NowMs).Bind(2, end.EventId).Run();
            else
                failed->Bind(1, end.RetryAtMs).Bind(2, end.Error).Bind(3, int64_t{end.GiveUp}).Bind(4, end.EventId).Run();
        }
        return true;
    });
}

int64_t TSqlMessageStore::PendingEvents(int64_t SinceMs)
{
    int64_t pending = 0;
    Transact([&] {
        const auto count = Query("SELECT count(*) FROM events WHERE delivered_ms IS NULL AND given_up = 0 "
                                 "AND created_ms > ?");
        // An aggregate without GROUP BY gives one row even for an empty table, so Step needs no
        // check.
        count->Bind(1, SinceMs).Step();
        pending = count->Integer(0);
        return true;
    });
    return pending;
}

std::optional<int64_t> TSqlMessageStore::NextEventDueMs(int64_t SinceMs)
{
    std::optional<int64_t> next;
    Transact([&] {
        // Of each message only its oldest undelivered event, as DueDeliveries gives them.
        const auto row = Query("SELECT min(next_attempt_ms) FROM events e WHERE delivered_ms IS NULL AND given_up = 0 "
                               "AND created_ms > ?1 AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                               "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                               "p.given_up = 0 AND p.created_ms > ?1)");
        // With no open event min() is NULL and the result is none.
        row->Bind(1, SinceMs).Step();
        next = row->OptionalInteger(0);
        return true;
    });
    return next;
}

std::optional<TEventRecord> TSqlMessageStore::NextCommandEvent(int64_t SinceMs)
{
    std::optional<TEventRecord> event;
    Transact([&] {
        const auto row = Query(std::string("SELECT ") + EventColumns +
                               " FROM events WHERE command_pending = 1 AND created_ms > ? ORDER BY id LIMIT 1");
        event.reset();
        if (row->Bind(1, SinceMs).Step())
            event = ReadEvent(*row);
        return true;
    });
    return event;
}

void TSqlMessageStore::CommandRan(int64_t EventId)
{
    // Until this runs, NextCommandEvent gives the same event again, so a crash before it means the
    // command is run once more.
    Transact([&] {
        Query("UPDATE events SET command_pending = 0 WHERE id = ?")->Bind(1, EventId).Run();
        return true;
    });
}
