/*
 * Saves each instance's route heartbeats and reads them back, one row per instance and route; both
 * directions rely on the column order of RouteBeatColumns, bound from 1 when writing and read from
 * 0.
 */
#include "store/sqlite/SqliteMessageStore.h"

void TSqliteMessageStore::WriteBeats(const std::vector<TRouteBeat>& Beats)
{
    std::lock_guard hold(Lock);
    TSqliteTransaction transaction(Db);
    // REPLACE works on the key (instance, route): a second beat for route 2 of one instance
    // overwrites the first, while routes absent from Beats keep their old rows.
    TSqliteStatement write(Db, std::string("INSERT OR REPLACE INTO route_beats (") + RouteBeatColumns +
                                   ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const TRouteBeat& b : Beats) {
        write.Bind(1, b.Instance).Bind(2, int64_t{b.Route}).Bind(3, b.Device);
        // The state is stored by name, which StoredRouteBeatState turns back when reading.
        write.Bind(4, std::string(RouteBeatStateName(b.State))).Bind(5, int64_t{b.Enabled});
        write.Bind(6, int64_t{b.Connected}).Bind(7, b.Phone).Bind(8, b.Operator).Bind(9, b.Signal);
        write.Bind(10, b.Battery).Bind(11, b.Prefixes).Bind(12, b.Queued).Bind(13, b.LastError);
        write.Bind(14, b.BeatMs).Bind(15, b.BeatEveryMs).Run();
    }
    transaction.Commit();
}

std::vector<TRouteBeat> TSqliteMessageStore::RouteBeats()
{
    std::lock_guard hold(Lock);
    TSqliteStatement rows(Db, std::string("SELECT ") + RouteBeatColumns + " FROM route_beats ORDER BY instance, route");
    std::vector<TRouteBeat> beats;
    while (rows.Step())
        beats.push_back({rows.Text(0), static_cast<int>(rows.Integer(1)), rows.Text(2),
                         StoredRouteBeatState(rows.Text(3)), rows.Integer(4) != 0, rows.Integer(5) != 0, rows.Text(6),
                         rows.Text(7), rows.Text(8), rows.Text(9), rows.Text(10), rows.Integer(11), rows.Text(12),
                         rows.Integer(13), rows.Integer(14)});
    return beats;
}
