#pragma once

class TSqliteDatabase;

// The schema version this program writes.
int SqliteSchemaVersion();

// Brings Db to SqliteSchemaVersion in one transaction, applying each missing migration in
// order; a database of a newer version is refused (EStoreError) and left as it is.
void MigrateSqliteSchema(TSqliteDatabase& Db);
