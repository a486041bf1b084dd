#include "store/postgres/PostgresMessageStore.h"

#include "store/postgres/PostgresSession.h"

TPostgresMessageStore::TPostgresMessageStore(const std::string& Url)
    : TSqlMessageStore(std::make_unique<TPostgresSession>(Url))
{
}
