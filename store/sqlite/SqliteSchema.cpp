#include "store/sqlite/SqliteSchema.h"

#include <array>
#include <string>

#include "store/MessageStore.h"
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
    const int stored = StoredVersion(Db);
    if (stored > SqliteSchemaVersion())
        throw EStoreError("Message store " + Db.Path() + " has schema version " + std::to_string(stored) +
                          ", newer than the " + std::to_string(SqliteSchemaVersion()) +
                          " this program knows: run a newer program");
    for (int version = stored + 1; version <= SqliteSchemaVersion(); ++version)
        Db.Execute(Migrations[static_cast<size_t>(version - 1)]);
    Db.Execute(("PRAGMA user_version = " + std::to_string(SqliteSchemaVersion())).c_str());
    transaction.Commit();
}
