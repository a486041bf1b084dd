/*
 * Picks the message store by StoreUrl: empty opens the SQLite file, a PostgreSQL URL that
 * database, and other text throws with the URL masked instead of falling back.
 */
#include "store/open/OpenStore.h"

#include "store/postgres/PostgresMessageStore.h"
#include "store/postgres/PostgresUrl.h"
#include "store/sqlite/SqliteMessageStore.h"

std::unique_ptr<TMessageStore> OpenMessageStore(const std::string& DataPath, const std::string& StoreUrl)
{
    if (StoreUrl.empty())
        return std::make_unique<TSqliteMessageStore>(DataPath + MessageStoreFileName);
    if (!IsPostgresUrl(StoreUrl))
        throw EStoreError("StoreUrl " + MaskedUrl(StoreUrl) + " names no store: give a postgresql:// URL or none");
    return std::make_unique<TPostgresMessageStore>(StoreUrl);
}
