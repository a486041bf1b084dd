#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <set>
#include <thread>

#include "store/postgres/PostgresSchema.h"
#include "store/postgres/PostgresUrl.h"
#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;

TNewMessage Message(const std::string& Number)
{
    TNewMessage m;
    m.Number = Number;
    m.Text = "text of " + Number;
    return m;
}

// A raw statement on the database, beside the store, as another program would.
void Poke(const std::string& Url, const char* Sql)
{
    PGconn* conn = PQconnectdb(Url.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* result = PQexec(conn, Sql);
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

// What opening Url says; empty when it opened.
std::string OpenFailure(const std::string& Url)
{
    try {
        OpenMessageStore("/nonexistent/", Url);
    } catch (const EStoreError& error) {
        return error.what();
    }
    return {};
}

TEST(PostgresUrl, PasswordsAreMaskedWhereverTheUrlCarriesThem)
{
    const struct {
        const char* Url;
        const char* Masked;
        const char* Password;
    } cases[] = {
        {"postgresql://qarn:s3cret@db.example:5433/queue", "postgresql://qarn:***@db.example:5433/queue", "s3cret"},
        {"postgres://qarn:p%40ss@db/queue?sslmode=require", "postgres://qarn:***@db/queue?sslmode=require", "p%40ss"},
        {"postgresql://db/queue?user=qarn&password=pw&sslmode=require",
         "postgresql://db/queue?user=qarn&password=***&sslmode=require", "pw"},
        {"postgresql://qarn@db/queue", "postgresql://qarn@db/queue", ""},
        {"postgresql:///queue?host=/run/postgresql", "postgresql:///queue?host=/run/postgresql", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MaskedUrl(c.Url), c.Masked) << c.Url;
        EXPECT_EQ(UrlPassword(c.Url), c.Password) << c.Url;
        EXPECT_TRUE(IsPostgresUrl(c.Url)) << c.Url;
    }
    EXPECT_FALSE(IsPostgresUrl("mysql://qarn@db/queue"));
}

class PostgresStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Server.SkipReason().empty())
            GTEST_SKIP() << "no PostgreSQL server: " << Server.SkipReason();
    }
    TPostgresServer Server;
};

TEST_F(PostgresStore, StartUpFailuresNameHostAndDatabaseButNeverThePassword)
{
    // "127.0.0.1:PORT/Database", appended piece by piece.
    const auto at = [&](int Port, const char* Database) {
        std::string where = "127.0.0.1:";
        where.append(std::to_string(Port)).append("/").append(Database);
        return where;
    };
    const std::string right = std::string("qarn:") + TPostgresServer::Password + "@";
    const struct {
        std::string Url;
        std::string Names;
        std::string Reason;
    } cases[] = {
        {"postgresql://qarn:Wrong-pw-3@" + at(Server.Port(), "qarn"), at(Server.Port(), "qarn"),
         "password authentication failed"},
        {"postgresql://" + right + at(Server.Port(), "missing"), at(Server.Port(), "missing"), "does not exist"},
        {"postgresql://qarn:Wrong-pw-3@" + at(1, "qarn"), at(1, "qarn"), "refused"},
        {"postgresql://qarn:Wrong-pw-3@" + at(Server.Port(), "qarn?bogus=1"), "postgresql://qarn:***@127.0.0.1",
         "bogus"},
        {"sqlite://qarn:Wrong-pw-3@host/qarn", "sqlite://qarn:***@host/qarn", "names no store"},
    };
    for (const auto& c : cases) {
        const std::string text = OpenFailure(c.Url);
        EXPECT_NE(text.find(c.Names), std::string::npos) << text;
        EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
        EXPECT_EQ(text.find("Wrong-pw-3"), std::string::npos) << text;
        EXPECT_EQ(text.find(TPostgresServer::Password), std::string::npos) << text;
    }
    EXPECT_EQ(OpenFailure(Server.Url()), "");
    EXPECT_EQ(OpenMessageStore("/nonexistent/", Server.Url())->Location().find(TPostgresServer::Password),
              std::string::npos);
}

TEST_F(PostgresStore, NewerSchemaIsRefusedAndLeftAsItIs)
{
    OpenMessageStore("/nonexistent/", Server.SocketUrl()).reset();
    Poke(Server.SocketUrl(), "UPDATE schema_version SET version = 99");
    const std::string text = OpenFailure(Server.SocketUrl());
    EXPECT_NE(text.find("/qarn has schema version 99, newer than the " + std::to_string(PostgresSchemaVersion()) +
                        " this program knows: run a newer program"),
              std::string::npos)
        << text;
    EXPECT_NE(OpenFailure(Server.SocketUrl()).find("99"), std::string::npos) << "left as it is";
}

// Version 8 indexed every part for reports; the parts of messages that asked for them learn
// so from their message and are still matched.
TEST_F(PostgresStore, PartsOfVersionEightLearnWhoAskedForReports)
{
    constexpr int64_t T0 = 1'700'000'000'000;
    {
        auto store = OpenMessageStore("/nonexistent/", Server.SocketUrl());
        for (const bool report : {true, false}) {
            TNewMessage m;
            m.Number = "+79021234567";
            m.Text = "text";
            m.Report = report;
            const int64_t id = store->Enqueue({m}, T0)[0];
            ASSERT_TRUE(store->Claim({"gw/1", 1, {"7"}, T0, 60'000}));
            const int ref = report ? 41 : 42;
            ASSERT_TRUE(store->RecordPart({id, 1, 1, 9, TPartState::Submitted, 1, "", T0 + 1, ref, {}, {}}, "gw/1").Held);
            ASSERT_TRUE(store->EndAttempt({id, "gw/1", TMessageState::Sent, T0 + 2, 0, "", {}, 0}).Held);
        }
    }
    Poke(Server.SocketUrl(), "DROP INDEX parts_by_phone_ref; ALTER TABLE parts DROP COLUMN reports_asked; "
                             "CREATE INDEX parts_by_phone_ref ON parts (route, phone_ref, updated_ms); "
                             "UPDATE schema_version SET version = 8");
    auto store = OpenMessageStore("/nonexistent/", Server.SocketUrl());
    TReportRecord report;
    report.Route = 1;
    report.Recipient = "+79021234567";
    report.ReceivedMs = T0 + 10;
    for (const int ref : {41, 42}) {
        report.Reference = ref;
        EXPECT_EQ(store->RecordReport(report, 3'600'000).Report.MessageId, ref == 41 ? 1 : 0) << ref;
    }
}

// Instances starting together on a new database: the advisory lock lets one migrate it and
// the others find it made.
TEST_F(PostgresStore, InstancesStartingTogetherMigrateOnce)
{
    const std::string url = Server.NewDatabase("together");
    std::vector<std::string> failures(4);
    std::vector<std::thread> starts;
    for (std::string& failure : failures)
        starts.emplace_back([&] { failure = OpenFailure(url); });
    for (std::thread& start : starts)
        start.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

// Dispatchers of several instances claiming at once: each message goes to exactly one of them.
TEST_F(PostgresStore, ConcurrentClaimsNeverTakeOneMessageTwice)
{
    constexpr int Messages = 200;
    constexpr int Claimers = 4;
    auto store = OpenMessageStore("/nonexistent/", Server.SocketUrl());
    store->Enqueue(std::vector<TNewMessage>(Messages, Message("+79020000001")), T0);
    std::vector<std::vector<int64_t>> taken(Claimers);
    std::vector<std::thread> claimers;
    for (int c = 0; c < Claimers; ++c)
        claimers.emplace_back([&, c] {
            auto own = OpenMessageStore("/nonexistent/", Server.SocketUrl());
            while (auto claimed = own->Claim({std::to_string(c) + "/route 1", 1, {"7"}, T0, 60'000}))
                taken[static_cast<size_t>(c)].push_back(claimed->Message.Id);
        });
    for (std::thread& claimer : claimers)
        claimer.join();
    std::set<int64_t> distinct;
    size_t total = 0;
    for (const std::vector<int64_t>& ids : taken) {
        distinct.insert(ids.begin(), ids.end());
        total += ids.size();
    }
    EXPECT_EQ(total, size_t{Messages});
    EXPECT_EQ(distinct.size(), size_t{Messages});
}

// The server going away: calls fail with EStoreError (so submits are refused, not lost) and
// work again once it is back, on the same store object.
TEST_F(PostgresStore, ARestartedServerIsReachedAgain)
{
    auto store = OpenMessageStore("/nonexistent/", Server.SocketUrl());
    const int64_t before = store->Enqueue({Message("+79020000001")}, T0)[0];
    Server.Stop();
    EXPECT_THROW(store->Enqueue({Message("+79020000002")}, T0), EStoreError);
    EXPECT_THROW(store->Probe(), EStoreError);
    Server.Start();
    ASSERT_EQ(Server.SkipReason(), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<int64_t> after;
    while (after.empty() && std::chrono::steady_clock::now() < deadline) {
        try {
            after = store->Enqueue({Message("+79020000003")}, T0);
        } catch (const EStoreError&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(store->QueuedFor({"7"}).Count, 2) << "the refused submit left nothing";
    EXPECT_TRUE(store->Find(before));
}

} // namespace
