#pragma once
#include <memory>
#include <string>

#include "store/MessageStore.h"

// The SQLite file of the store in the data directory; its journal files carry it as their stem.
inline constexpr const char* MessageStoreFileName = "qarn.db";

// The store of a gateway whose data directory is DataPath (ending with "/"): the PostgreSQL
// database StoreUrl names, or for an empty StoreUrl the SQLite file qarn.db there. EStoreError
// with where it looked (never a password) and the reason when it cannot be opened.
std::unique_ptr<TMessageStore> OpenMessageStore(const std::string& DataPath, const std::string& StoreUrl = {});
