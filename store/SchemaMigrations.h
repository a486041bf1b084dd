#pragma once
#include <functional>
#include <span>
#include <string>

// What a backend's schema runner does in its own dialect, inside the one transaction of the
// migration.
struct TSchemaSteps {
    std::string Where; // the store, for the refusal
    std::function<int()> StoredVersion;
    std::function<void(const char* Migration)> Apply;
    std::function<void(int Version)> SetVersion;
};

// Brings the schema from its stored version to Migrations.size(), where migration n brings
// version n - 1 to n, each missing one in order; a store of a newer version is refused
// (EStoreError) and left as it is.
void RunMigrations(std::span<const char* const> Migrations, const TSchemaSteps& Steps);
