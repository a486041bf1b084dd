#pragma once

class TPgConnection;

// The schema version this program writes: the same versions as the SQLite store's.
int PostgresSchemaVersion();

// Brings the database to PostgresSchemaVersion in one transaction under an advisory lock, so
// instances starting together migrate it once; a database of a newer version is refused
// (EStoreError) and left as it is.
void MigratePostgresSchema(TPgConnection& Db);
