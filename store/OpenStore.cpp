/*
 * Opens the SQLite store at DataPath plus the file name, adding no separator.
 */
#include "store/OpenStore.h"

#include "store/sqlite/SqliteMessageStore.h"

std::unique_ptr<TMessageStore> OpenMessageStore(const std::string& DataPath)
{
    return std::make_unique<TSqliteMessageStore>(DataPath + MessageStoreFileName);
}
