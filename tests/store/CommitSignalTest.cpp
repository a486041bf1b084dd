// The store's commit signal: notified after each commit that wrote a row, in transactions and
// auto-commit writes alike, never for a call that wrote nothing; on PostgreSQL a transaction
// that wrote also NOTIFYs the commit channel. And what the notifier waits for between commits.
#include <gtest/gtest.h>

#include <functional>

#include "platform/Socket.h"
#include "store/ChangeSignal.h"
#include "store/postgres/PostgresConnection.h"
#include "store/postgres/PostgresMessageStore.h"
#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;
constexpr int64_t Hour = 3'600'000;
constexpr int ListenWaitMs = 10'000;

TReceivedPart Part(int Sequence, int Count, int64_t At)
{
    return {"+79001234567", "part " + std::to_string(Sequence), 2, std::nullopt, 9, Count, Sequence, At};
}

class CommitSignal : public TStoreBackendTest {
protected:
    // Whether Call notified the store's commit signal.
    bool Notifies(const std::function<void()>& Call)
    {
        const uint64_t seen = Store->Commits().Changes();
        Call();
        return Store->Commits().Changes() != seen;
    }
};

QARN_STORE_BACKENDS(CommitSignal);

TEST_P(CommitSignal, EveryCommitThatWroteNotifiesItAndNoOtherCall)
{
    int64_t message = 0;
    const struct {
        const char* Name;
        std::function<void()> Call;
        bool Notifies;
    } cases[] = {
        {"a received message in its transaction", [&] { message = Store->RecordReceived(Part(1, 1, T0)).Messages.at(0); }, true},
        {"the same part again, rolled back", [&] { Store->RecordReceived(Part(1, 1, T0 + 1)); }, false},
        {"a first part left waiting", [&] { Store->RecordReceived(Part(1, 2, T0 + 2)); }, true},
        {"a look at the due events", [&] { Store->DueEvents(T0 + Hour, T0 - Hour, 10); }, false},
        {"a transaction closing nothing", [&] { Store->CloseOverdueParts(T0 + 3, Hour); }, false},
        {"a claim of an empty queue", [&] { Store->Claim({"gw/route 1", 1, {"7"}, T0 + 4, Hour}); }, false},
        {"an auto-commit write", [&] { Store->CommandRan(Store->NextCommandEvent(T0 - Hour)->Id); }, true},
        {"an auto-commit write of no row", [&] { Store->ExpireOverdue(T0 + 5); }, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Notifies(c.Call), c.Notifies) << c.Name;
    EXPECT_NE(message, 0);
}

TEST_P(CommitSignal, TheNotifierWaitsForTheHeadEventsNextDeliveryAndTheFirstWaitingPart)
{
    EXPECT_EQ(Store->NextEventDueMs(T0 - Hour), std::nullopt);
    EXPECT_EQ(Store->FirstWaitingPartMs(), std::nullopt);
    Store->RecordReceived(Part(2, 3, T0 + 7));
    Store->RecordReceived(Part(1, 3, T0 + 9));
    EXPECT_EQ(Store->FirstWaitingPartMs(), T0 + 7);

    TNewMessage m;
    m.Number = "+79021234567";
    m.Text = "queued";
    const int64_t id = Store->Submit({m}, T0)[0].Id;
    const std::vector<TEventRecord> due = Store->DueEvents(T0, T0 - Hour, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(Store->NextEventDueMs(T0 - Hour), T0);
    // A failed delivery moves the head event's next delivery; the message's later event waits
    // behind it and does not count.
    Store->EndDeliveries({{due[0].Id, false, false, T0 + 1, T0 + 5000, "HTTP 500"}});
    ASSERT_TRUE(Store->Claim({"gw/route 1", 1, {"7"}, T0 + 2, Hour}));
    EXPECT_EQ(Store->NextEventDueMs(T0 - Hour), T0 + 5000);
    EXPECT_EQ(Store->NextEventDueMs(T0 + 1), T0 + 2) << "only events after SinceMs count";
    EXPECT_EQ(Store->Find(id)->Message.State, TMessageState::Sending);
}

TEST_P(CommitSignal, OnPostgresATransactionThatWroteNotifiesTheCommitChannel)
{
    if (GetParam() != TStoreBackend::Postgres)
        GTEST_SKIP() << "SQLite's other processes watch the file (tests/dispatch/QueueSignalTest)";
    TPgConnection listener(Url);
    listener.Exec(std::string("LISTEN ") + TPostgresMessageStore::CommitChannel);
    Store->RecordReceived(Part(1, 1, T0));
    std::vector<std::string> channels;
    for (int waited = 0; channels.empty() && waited < ListenWaitMs; waited += 100)
        if (WaitSocketReadable(listener.Socket(), 100))
            channels = listener.Notifications();
    EXPECT_EQ(channels, std::vector<std::string>{TPostgresMessageStore::CommitChannel});
}

} // namespace
