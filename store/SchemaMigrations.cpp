/*
 * Compares a store's schema version with the known migrations, applies the missing ones in order
 * and then records the new version, through the backend's callbacks.
 */
#include "store/SchemaMigrations.h"

#include "store/MessageStore.h"

void RunMigrations(std::span<const char* const> Migrations, const TSchemaSteps& Steps)
{
    const int known = static_cast<int>(Migrations.size());
    const int stored = Steps.StoredVersion();
    if (stored > known)
        throw EStoreError("Message store " + Steps.Where + " has schema version " + std::to_string(stored) +
                          ", newer than the " + std::to_string(known) + " this program knows: run a newer program");
    // A store at version 2 with 4 known runs Migrations[2] and Migrations[3]; one already at 4
    // runs none.
    for (int version = stored + 1; version <= known; ++version)
        Steps.Apply(Migrations[static_cast<size_t>(version - 1)]);
    Steps.SetVersion(known);
}
