#pragma once
#include "store/SqlMessageStore.h"

// The message store in a PostgreSQL database shared by every instance: claims take rows with
// FOR UPDATE SKIP LOCKED, whatever makes a message due announces it on the channel
// QueueChannel, and every commit that wrote on CommitChannel. One connection, used by one
// thread at a time, opened again after the server restarts; calls while it is away throw
// EStoreError.
class TPostgresMessageStore : public TSqlMessageStore {
public:
    // Connects to Url and brings its schema up to date; EStoreError when it cannot.
    explicit TPostgresMessageStore(const std::string& Url);
};
