#include "store/sqlite/SqliteSchema.h"

#include <array>
#include <string>

#include "store/SchemaMigrations.h"
#include "store/sqlite/SqliteDatabase.h"

namespace {

// Migration n brings version n - 1 to n. Never change one that has shipped: add the next.
constexpr std::array Migrations{
    R"sql(
CREATE TABLE messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    outgoing INTEGER NOT NULL,
    number TEXT NOT NULL,
    digits TEXT NOT NULL,
    text TEXT NOT NULL,
    state TEXT NOT NULL,
    priority INTEGER NOT NULL DEFAULT 0,
    report INTEGER NOT NULL DEFAULT 0,
    created_ms INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL,
    valid_until_ms INTEGER,
    next_attempt_ms INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    route INTEGER NOT NULL DEFAULT 0,
    part_count INTEGER NOT NULL DEFAULT 0,
    reference INTEGER,
    resumed INTEGER NOT NULL DEFAULT 0,
    last_error TEXT NOT NULL DEFAULT '',
    lease_owner TEXT,
    lease_until_ms INTEGER
);
CREATE INDEX messages_by_state ON messages (state, priority DESC, id);
CREATE INDEX messages_by_number ON messages (number, id);
CREATE TABLE parts (
    message_id INTEGER NOT NULL REFERENCES messages (id),
    part_no INTEGER NOT NULL,
    part_count INTEGER NOT NULL,
    reference INTEGER,
    state TEXT NOT NULL,
    route INTEGER NOT NULL,
    phone_reply TEXT NOT NULL DEFAULT '',
    updated_ms INTEGER NOT NULL,
    PRIMARY KEY (message_id, part_no)
);
CREATE TABLE attempts (
    message_id INTEGER NOT NULL REFERENCES messages (id),
    attempt_no INTEGER NOT NULL,
    route INTEGER NOT NULL,
    started_ms INTEGER NOT NULL,
    ended_ms INTEGER,
    error TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (message_id, attempt_no)
);
)sql",
    // A received message's centre time stamp beside the moment it was recorded; the rows of
    // version 1 kept the stamp as their creation time and stay so.
    R"sql(
ALTER TABLE messages ADD COLUMN centre_ms INTEGER;
)sql",
    R"sql(
ALTER TABLE messages ADD COLUMN token_name TEXT;
ALTER TABLE messages ADD COLUMN client_ref TEXT;
CREATE UNIQUE INDEX messages_by_client_ref ON messages (token_name, client_ref) WHERE client_ref IS NOT NULL;
)sql",
    // Received parts joined into messages, and the events of every message: an outbox the
    // triggers fill in the transaction of each change, so no change goes unannounced.
    R"sql(
ALTER TABLE messages ADD COLUMN complete INTEGER NOT NULL DEFAULT 1;
CREATE INDEX messages_by_direction ON messages (outgoing, id);
CREATE TABLE received_parts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    sender TEXT NOT NULL,
    reference INTEGER,
    part_count INTEGER NOT NULL,
    part_no INTEGER NOT NULL,
    text TEXT NOT NULL,
    route INTEGER NOT NULL,
    centre_ms INTEGER,
    received_ms INTEGER NOT NULL,
    message_id INTEGER REFERENCES messages (id)
);
CREATE INDEX received_parts_by_key ON received_parts (sender, reference, part_count, part_no);
CREATE INDEX received_parts_by_message ON received_parts (message_id, part_no);
CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    delivery TEXT NOT NULL UNIQUE DEFAULT (lower(hex(randomblob(16)))),
    kind TEXT NOT NULL,
    message_id INTEGER NOT NULL REFERENCES messages (id),
    state TEXT NOT NULL,
    previous TEXT,
    route INTEGER NOT NULL,
    error TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    next_attempt_ms INTEGER NOT NULL,
    delivered_ms INTEGER,
    given_up INTEGER NOT NULL DEFAULT 0,
    last_error TEXT NOT NULL DEFAULT '',
    command_pending INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX events_undelivered ON events (id) WHERE delivered_ms IS NULL AND given_up = 0;
CREATE INDEX events_by_message ON events (message_id, id);
CREATE INDEX events_for_command ON events (id) WHERE command_pending = 1;
CREATE TRIGGER messages_made AFTER INSERT ON messages BEGIN
    INSERT INTO events (kind, message_id, state, route, error, created_ms, next_attempt_ms, command_pending)
    VALUES (CASE WHEN new.outgoing THEN 'message.status' ELSE 'message.received' END, new.id, new.state,
            new.route, new.last_error, new.updated_ms, new.updated_ms, NOT new.outgoing);
END;
CREATE TRIGGER messages_state_changed AFTER UPDATE OF state ON messages WHEN new.state IS NOT old.state BEGIN
    INSERT INTO events (kind, message_id, state, previous, route, error, created_ms, next_attempt_ms)
    VALUES ('message.status', new.id, new.state, old.state, new.route, new.last_error, new.updated_ms,
            new.updated_ms);
END;
)sql",
    // The message reference each part got from its phone, which its status report names.
    R"sql(
ALTER TABLE parts ADD COLUMN phone_ref INTEGER;
)sql",
    // Each instance's routes as its last heartbeat left them.
    R"sql(
CREATE TABLE route_beats (
    instance TEXT NOT NULL,
    route INTEGER NOT NULL,
    device TEXT NOT NULL,
    state TEXT NOT NULL,
    enabled INTEGER NOT NULL,
    connected INTEGER NOT NULL,
    phone TEXT NOT NULL,
    network TEXT NOT NULL,
    signal_reading TEXT NOT NULL,
    battery_reading TEXT NOT NULL,
    prefixes TEXT NOT NULL,
    queued INTEGER NOT NULL,
    last_error TEXT NOT NULL,
    beat_ms INTEGER NOT NULL,
    beat_every_ms INTEGER NOT NULL,
    PRIMARY KEY (instance, route)
);
)sql",
    // Status reports, matched to their parts or waiting unmatched, and what each part's
    // reports said.
    R"sql(
CREATE TABLE reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    route INTEGER NOT NULL,
    reference INTEGER NOT NULL,
    recipient TEXT NOT NULL,
    digits TEXT NOT NULL,
    centre_ms INTEGER,
    discharge_ms INTEGER,
    status INTEGER NOT NULL,
    received_ms INTEGER NOT NULL,
    message_id INTEGER REFERENCES messages (id),
    part_no INTEGER
);
CREATE INDEX reports_unmatched ON reports (route, reference, id) WHERE message_id IS NULL;
ALTER TABLE parts ADD COLUMN delivery TEXT;
ALTER TABLE parts ADD COLUMN report_id INTEGER;
CREATE INDEX parts_by_phone_ref ON parts (route, phone_ref, updated_ms);
)sql",
    // Events rebuilt without AUTOINCREMENT and without the unique index on their random
    // delivery id: each state change wrote a page of sqlite_sequence and a random page of that
    // index. Events are never deleted, so ids still only grow; the columns stay as they were.
    R"sql(
DROP TRIGGER messages_made;
DROP TRIGGER messages_state_changed;
CREATE TABLE events_rebuilt (
    id INTEGER PRIMARY KEY,
    delivery TEXT NOT NULL DEFAULT (lower(hex(randomblob(16)))),
    kind TEXT NOT NULL,
    message_id INTEGER NOT NULL REFERENCES messages (id),
    state TEXT NOT NULL,
    previous TEXT,
    route INTEGER NOT NULL,
    error TEXT NOT NULL,
    created_ms INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    next_attempt_ms INTEGER NOT NULL,
    delivered_ms INTEGER,
    given_up INTEGER NOT NULL DEFAULT 0,
    last_error TEXT NOT NULL DEFAULT '',
    command_pending INTEGER NOT NULL DEFAULT 0
);
INSERT INTO events_rebuilt SELECT * FROM events;
DROP TABLE events;
ALTER TABLE events_rebuilt RENAME TO events;
DELETE FROM sqlite_sequence WHERE name = 'events';
CREATE INDEX events_undelivered ON events (id) WHERE delivered_ms IS NULL AND given_up = 0;
CREATE INDEX events_by_message ON events (message_id, id);
CREATE INDEX events_for_command ON events (id) WHERE command_pending = 1;
CREATE TRIGGER messages_made AFTER INSERT ON messages BEGIN
    INSERT INTO events (kind, message_id, state, route, error, created_ms, next_attempt_ms, command_pending)
    VALUES (CASE WHEN new.outgoing THEN 'message.status' ELSE 'message.received' END, new.id, new.state,
            new.route, new.last_error, new.updated_ms, new.updated_ms, NOT new.outgoing);
END;
CREATE TRIGGER messages_state_changed AFTER UPDATE OF state ON messages WHEN new.state IS NOT old.state BEGIN
    INSERT INTO events (kind, message_id, state, previous, route, error, created_ms, next_attempt_ms)
    VALUES ('message.status', new.id, new.state, old.state, new.route, new.last_error, new.updated_ms,
            new.updated_ms);
END;
)sql",
    // Parts and attempts rebuilt as tables clustered on their keys: each part or attempt
    // written cost a page of the table and one of its key's index. A part keeps whether its
    // message asked for reports, so that the index reports are matched by covers only those
    // parts (an index can not look at the message).
    R"sql(
CREATE TABLE parts_rebuilt (
    message_id INTEGER NOT NULL REFERENCES messages (id),
    part_no INTEGER NOT NULL,
    part_count INTEGER NOT NULL,
    reference INTEGER,
    state TEXT NOT NULL,
    route INTEGER NOT NULL,
    phone_reply TEXT NOT NULL DEFAULT '',
    updated_ms INTEGER NOT NULL,
    phone_ref INTEGER,
    delivery TEXT,
    report_id INTEGER,
    reports_asked INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (message_id, part_no)
) WITHOUT ROWID;
INSERT INTO parts_rebuilt SELECT p.message_id, p.part_no, p.part_count, p.reference, p.state, p.route, p.phone_reply,
    p.updated_ms, p.phone_ref, p.delivery, p.report_id, coalesce(m.report, 0)
    FROM parts p LEFT JOIN messages m ON m.id = p.message_id;
DROP TABLE parts;
ALTER TABLE parts_rebuilt RENAME TO parts;
CREATE INDEX parts_by_phone_ref ON parts (route, phone_ref, updated_ms) WHERE reports_asked = 1;
CREATE TABLE attempts_rebuilt (
    message_id INTEGER NOT NULL REFERENCES messages (id),
    attempt_no INTEGER NOT NULL,
    route INTEGER NOT NULL,
    started_ms INTEGER NOT NULL,
    ended_ms INTEGER,
    error TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (message_id, attempt_no)
) WITHOUT ROWID;
INSERT INTO attempts_rebuilt SELECT message_id, attempt_no, route, started_ms, ended_ms, error FROM attempts;
DROP TABLE attempts;
ALTER TABLE attempts_rebuilt RENAME TO attempts;
)sql",
    // Every listing goes by an index in id order, whatever its filter: a state's messages, and
    // the unmatched reports, all of them or one number's. The claims' order is kept for the
    // queued messages alone, so that a state change writes no more index pages than before.
    R"sql(
DROP INDEX IF EXISTS messages_by_state;
CREATE INDEX IF NOT EXISTS messages_queue ON messages (priority DESC, id) WHERE state = 'queued';
CREATE INDEX IF NOT EXISTS messages_by_state_id ON messages (state, id);
CREATE INDEX IF NOT EXISTS reports_unmatched_by_id ON reports (id) WHERE message_id IS NULL;
CREATE INDEX IF NOT EXISTS reports_unmatched_by_digits ON reports (digits, id) WHERE message_id IS NULL;
)sql",
};

int StoredVersion(TSqliteDatabase& Db)
{
    TSqliteStatement version(Db, "PRAGMA user_version");
    version.Step();
    return static_cast<int>(version.Integer(0));
}

} // namespace

int SqliteSchemaVersion() { return static_cast<int>(Migrations.size()); }

void MigrateSqliteSchema(TSqliteDatabase& Db)
{
    TSqliteTransaction transaction(Db);
    RunMigrations(Migrations, {Db.Path(), [&] { return StoredVersion(Db); }, [&](const char* Sql) { Db.Execute(Sql); },
                               [&](int Version) {
                                   Db.Execute(("PRAGMA user_version = " + std::to_string(Version)).c_str());
                               }});
    transaction.Commit();
}
