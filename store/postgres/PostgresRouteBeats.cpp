/*
 * Stores and reads back the route_beats table, which holds one row per pair of instance and route.
 * WriteBeats upserts a batch in a single transaction, and RouteBeats lists the rows ordered by
 * that pair; both hold Lock while they use Db. The order of names in RouteBeatColumns ties the two
 * together: the parameters are added in that order and the results are read by position in it.
 */
#include "store/postgres/PostgresMessageStore.h"

void TPostgresMessageStore::WriteBeats(const std::vector<TRouteBeat>& Beats)
{
    std::lock_guard hold(Lock);
    TPgTransaction transaction(Db);
    for (const TRouteBeat& b : Beats) {
        TPgParams params;
        params.Add(b.Instance).Add(int64_t{b.Route}).Add(b.Device).Add(std::string(RouteBeatStateName(b.State)));
        params.Add(int64_t{b.Enabled}).Add(int64_t{b.Connected}).Add(b.Phone).Add(b.Operator).Add(b.Signal);
        params.Add(b.Battery).Add(b.Prefixes).Add(b.Queued).Add(b.LastError).Add(b.BeatMs).Add(b.BeatEveryMs);
        // A pair already stored has its other columns overwritten, so the later beat for the same
        // instance and route wins, also within one batch.
        Db.Exec(std::string("INSERT INTO route_beats (") + RouteBeatColumns +
                    ") VALUES ($1::text, $2::int, $3::text, $4::text, $5::int, $6::int, $7::text, $8::text, "
                    "$9::text, $10::text, $11::text, $12::bigint, $13::text, $14::bigint, $15::bigint) "
                    "ON CONFLICT (instance, route) DO UPDATE SET device = excluded.device, state = excluded.state, "
                    "enabled = excluded.enabled, connected = excluded.connected, phone = excluded.phone, "
                    "network = excluded.network, signal_reading = excluded.signal_reading, "
                    "battery_reading = excluded.battery_reading, prefixes = excluded.prefixes, "
                    "queued = excluded.queued, last_error = excluded.last_error, beat_ms = excluded.beat_ms, "
                    "beat_every_ms = excluded.beat_every_ms",
                params);
    }
    transaction.Commit();
}

std::vector<TRouteBeat> TPostgresMessageStore::RouteBeats()
{
    std::lock_guard hold(Lock);
    const TPgResult rows =
        Db.Exec(std::string("SELECT ") + RouteBeatColumns + " FROM route_beats ORDER BY instance, route");
    std::vector<TRouteBeat> beats;
    // Positions 0 to 14 match $1 to $15 in WriteBeats; the two flags are stored as integers, so
    // anything but 0 reads as true.
    for (int row = 0; row < rows.Rows(); ++row)
        beats.push_back({rows.Text(row, 0), static_cast<int>(rows.Integer(row, 1)), rows.Text(row, 2),
                         StoredRouteBeatState(rows.Text(row, 3)), rows.Integer(row, 4) != 0,
                         rows.Integer(row, 5) != 0, rows.Text(row, 6), rows.Text(row, 7), rows.Text(row, 8),
                         rows.Text(row, 9), rows.Text(row, 10), rows.Integer(row, 11), rows.Text(row, 12),
                         rows.Integer(row, 13), rows.Integer(row, 14)});
    return beats;
}
