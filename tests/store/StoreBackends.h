#pragma once
// The store tests run against each implementation of TMessageStore: a fixture parameterised
// over the backend, making a SQLite file or a PostgreSQL server of its own for each test.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "store/open/OpenStore.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/TempDir.h"

enum class TStoreBackend { Sqlite, Postgres };

inline const char* StoreBackendName(TStoreBackend Backend)
{
    switch (Backend) {
    case TStoreBackend::Sqlite: return "Sqlite";
    case TStoreBackend::Postgres: return "Postgres";
    }
    return "?";
}

inline void PrintTo(TStoreBackend Backend, std::ostream* Out) { *Out << StoreBackendName(Backend); }

class TStoreBackendTest : public ::testing::TestWithParam<TStoreBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == TStoreBackend::Postgres) {
            Server = std::make_unique<TPostgresServer>();
            if (!Server->SkipReason().empty())
                GTEST_SKIP() << "no PostgreSQL server: " << Server->SkipReason();
            Url = Server->SocketUrl();
        }
        Store = Reopen();
    }

    // Another connection to the same store.
    std::unique_ptr<TMessageStore> Reopen() { return OpenMessageStore(Dir.Path, Url); }

    TTempDir Dir;
    std::unique_ptr<TPostgresServer> Server;
    std::string Url; // empty for SQLite
    std::unique_ptr<TMessageStore> Store;
};

#define QARN_STORE_BACKENDS(Suite)                                                                                     \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values(TStoreBackend::Sqlite, TStoreBackend::Postgres),     \
                             [](const ::testing::TestParamInfo<TStoreBackend>& Info) {                                \
                                 return std::string(StoreBackendName(Info.param));                                    \
                             })
