#include "store/OpenStore.h"

#include "store/sqlite/SqliteMessageStore.h"

namespace {

constexpr const char* StoreFileName = "qarn.db";

} // namespace

std::unique_ptr<TMessageStore> OpenMessageStore(const std::string& DataPath)
{
    return std::make_unique<TSqliteMessageStore>(DataPath + StoreFileName);
}
