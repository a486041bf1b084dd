#include "store/sqlite/SqliteMessageStore.h"

#include "store/sqlite/SqliteSession.h"

TSqliteMessageStore::TSqliteMessageStore(const std::string& Path)
    : TSqlMessageStore(std::make_unique<TSqliteSession>(Path))
{
}
