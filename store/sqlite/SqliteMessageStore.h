#pragma once
#include "store/SqlMessageStore.h"

// The message store in one SQLite file: WAL journal, synchronous=FULL, a busy timeout, so
// several processes on one host may share it. One connection, used by one thread at a time.
class TSqliteMessageStore : public TSqlMessageStore {
public:
    // Opens or creates Path and brings its schema up to date; EStoreError when it cannot.
    explicit TSqliteMessageStore(const std::string& Path);
};
