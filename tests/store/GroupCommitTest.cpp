// Calls that come together share a commit (store/CommitQueue): each still gets its own outcome,
// durable when it returns, and a call that fails undoes only its own changes.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "store/ChangeSignal.h"
#include "tests/store/StoreBackends.h"

namespace
{

constexpr int64_t T0 = 1'700'000'000'000;
constexpr int64_t Hour = 3'600'000;

TNewMessage To(const std::string& Number) { return {Number, "Hello", 0, false, {}, "", ""}; }

class GroupCommit : public TStoreBackendTest
{
protected:
    // Ids of Threads callers' submits started together, Each one-message submits a caller.
    std::vector<int64_t> SubmitTogether(int Threads, int Each, const std::string& Number)
    {
        std::vector<std::vector<int64_t>> ids(static_cast<size_t>(Threads));
        std::latch start(Threads);
        std::vector<std::thread> callers;
        for (auto& own : ids)
            callers.emplace_back([&] {
                start.arrive_and_wait();
                for (int n = 0; n < Each; ++n)
                    own.push_back(Store->Submit({To(Number)}, T0).at(0).Id);
            });
        for (std::thread& caller : callers)
            caller.join();
        std::vector<int64_t> all;
        for (const auto& own : ids)
            all.insert(all.end(), own.begin(), own.end());
        return all;
    }
};

QARN_STORE_BACKENDS(GroupCommit);

TEST_P(GroupCommit, ConcurrentSubmitsGetDistinctIdsAreDurableAndShareCommits)
{
    constexpr int Threads = 32;
    constexpr int Each = 8;
    const uint64_t commitsBefore = Store->Commits().Changes();
    const std::vector<int64_t> ids = SubmitTogether(Threads, Each, "+79031234567");
    const uint64_t commits = Store->Commits().Changes() - commitsBefore;
    EXPECT_EQ(std::set<int64_t>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_GT(commits, 0u);
    EXPECT_LT(commits, ids.size());
    Store.reset();
    const std::unique_ptr<TMessageStore> reopened = Reopen();
    for (const int64_t id : ids) {
        const std::optional<TMessageDetail> found = reopened->Find(id);
        ASSERT_TRUE(found) << id;
        EXPECT_EQ(found->Message.State, TMessageState::Queued);
    }
}

// A call whose work throws (its claim's opening) fails with what it threw and keeps nothing,
// while the submits queued with it in the same group commit.
TEST_P(GroupCommit, AFailingCallFailsAloneInItsGroup)
{
    const std::vector<int64_t> queued =
        Store->Enqueue({To("+79011111111"), To("+79022222222"), To("+79011111112"), To("+79022222223")}, T0);
    const TClaimRequest first{"gw/route 1", 1, {"7901"}, T0, Hour};
    const TClaimRequest second{"gw/route 2", 2, {"7902"}, T0, Hour};
    ASSERT_EQ(Store->Claim(first)->Message.Id, queued[0]);
    ASSERT_EQ(Store->Claim(second)->Message.Id, queued[1]);
    const auto ending = [](int64_t Id, const std::string& Claimer) {
        return TAttemptEnd{.MessageId = Id,
                           .Claimer = Claimer,
                           .State = TMessageState::Sent,
                           .NowMs = T0 + 1,
                           .RetryAtMs = 0,
                           .Error = {},
                           .LastPart = std::nullopt,
                           .UnwrittenPart = 0};
    };

    // The first call holds its group open until the others have queued behind it.
    std::promise<void> entered, go;
    std::shared_future<void> goSignal = go.get_future().share();
    auto held = std::async(std::launch::async, [&] {
        return Store->EndAttemptAndClaim(ending(queued[0], first.Claimer), first, [&](const TMessageDetail&) {
            entered.set_value();
            goSignal.wait_for(std::chrono::seconds(10));
            return std::optional<TPartRecord>();
        });
    });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto failing = std::async(std::launch::async, [&] {
        Store->EndAttemptAndClaim(
            ending(queued[1], second.Claimer), second,
            [](const TMessageDetail&) -> std::optional<TPartRecord> { throw std::runtime_error("no opening"); });
    });
    auto submits = std::async(std::launch::async, [&] { return SubmitTogether(8, 1, "+79031234567"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    go.set_value();

    EXPECT_EQ(held.get().Next->Message.Id, queued[2]);
    EXPECT_THROW(failing.get(), std::runtime_error);
    const std::vector<int64_t> submitted = submits.get();
    ASSERT_EQ(submitted.size(), 8u);
    for (const int64_t id : submitted)
        EXPECT_EQ(Store->Find(id)->Message.State, TMessageState::Queued) << id;
    // Nothing of the failed call: its message still sending under its lease, the next one queued.
    const std::optional<TMessageDetail> unended = Store->Find(queued[1]);
    EXPECT_EQ(unended->Message.State, TMessageState::Sending);
    ASSERT_EQ(unended->Attempts.size(), 1u);
    EXPECT_FALSE(unended->Attempts[0].EndedMs);
    EXPECT_EQ(Store->Find(queued[3])->Message.State, TMessageState::Queued);
    EXPECT_TRUE(Store->EndAttempt(ending(queued[1], second.Claimer)).Held);
    EXPECT_EQ(Store->Find(queued[0])->Message.State, TMessageState::Sent);
}

} // namespace
