#include "store/SqlMessageStore.h"

#include "store/SqlRows.h"
#include "store/StoreColumns.h"

std::vector<TEventRecord> TSqlMessageStore::DueEvents(int64_t NowMs, int64_t SinceMs, int Limit)
{
    std::vector<TEventRecord> events;
    Transact([&] {
        const auto rows = Query(std::string("SELECT ") + EventColumns +
                                " FROM events e WHERE delivered_ms IS NULL AND given_up = 0 AND created_ms > ?2 "
                                "AND next_attempt_ms <= ?1 AND NOT EXISTS (SELECT 1 FROM events p WHERE "
                                "p.message_id = e.message_id AND p.id < e.id AND p.delivered_ms IS NULL AND "
                                "p.given_up = 0 AND p.created_ms > ?2) ORDER BY id LIMIT ?3");
        rows->Bind(1, NowMs).Bind(2, SinceMs).Bind(3, int64_t{Limit});
        events = ReadAll(*rows, ReadEvent);
        return true;
    });
    return events;
}

void TSqlMessageStore::EndDeliveries(const std::vector<TDeliveryEnd>& Ends)
{
    Transact([&] {
        const auto delivered = Query("UPDATE events SET delivered_ms = ?, attempts = attempts + 1 WHERE id = ?");
        const auto failed = Query("UPDATE events SET attempts = attempts + 1, next_attempt_ms = ?, last_error = ?, "
                                  "given_up = ? WHERE id = ?");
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
        count->Bind(1, SinceMs).Step();
        pending = count->Integer(0);
        return true;
    });
    return pending;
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
    Transact([&] {
        Query("UPDATE events SET command_pending = 0 WHERE id = ?")->Bind(1, EventId).Run();
        return true;
    });
}
