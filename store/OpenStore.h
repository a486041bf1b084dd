#pragma once
#include <memory>
#include <string>

#include "store/MessageStore.h"

// The store of a gateway whose data directory is DataPath (ending with "/"): the SQLite
// file qarn.db there. EStoreError, with the path and the reason, when it cannot be opened.
std::unique_ptr<TMessageStore> OpenMessageStore(const std::string& DataPath);
