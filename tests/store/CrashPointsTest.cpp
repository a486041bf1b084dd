// What a dispatcher's gateway killed after each of its commits leaves for the next life: two
// messages, A of two parts and B of one, sent as the dispatcher commits them (B claimed, and
// its part opened, in the transaction that ends A), cut after the k-th commit; a new connection to the store then takes back the dead claimer's lease and
// claims as the restarted dispatcher would. Parts recorded as submitted are skipped, a part
// left writing is the one whose outcome is unknown (sent again, the message resumed), and a
// message whose end was committed is never claimed again.
#include <gtest/gtest.h>

#include <functional>

#include "tests/store/StoreBackends.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;
constexpr int64_t Lease = 600'000;

struct TCrashCase {
    int Commits;       // made before the kill
    const char* Next;  // the message the restarted dispatcher claims: "A", "B" or none
    std::vector<TPartState> NextParts; // what it finds of that message's parts, by part
    TMessageState A;   // A's state once it claimed
};

const TCrashCase Cases[] = {
    {1, "A", {}, TMessageState::Sending},                                         // claimed A
    {2, "A", {TPartState::Writing}, TMessageState::Sending},                      // A1 writing
    {3, "A", {TPartState::Submitted}, TMessageState::Sending},                    // A1 submitted
    {4, "A", {TPartState::Submitted, TPartState::Writing}, TMessageState::Sending}, // A2 writing
    {5, "B", {TPartState::Writing}, TMessageState::Sent}, // A2 submitted, A sent, B claimed, B1 writing
    {6, nullptr, {}, TMessageState::Sent},                 // B1 submitted, B sent
};

TNewMessage Message(const std::string& Number, const std::string& Text)
{
    return {Number, Text, 0, false, std::nullopt, "", ""};
}

// The opening a dispatcher gives a claim: the claimed message's only part, as writing.
TClaimOpening OpenOnlyPart()
{
    return [](const TMessageDetail& Claimed) {
        return std::optional<TPartRecord>(
            TPartRecord{Claimed.Message.Id, 1, 1, std::nullopt, TPartState::Writing, 1, "", T0 + 3, std::nullopt, std::nullopt, std::nullopt, true});
    };
}

class CrashPoints : public TStoreBackendTest {};
QARN_STORE_BACKENDS(CrashPoints);

TEST_P(CrashPoints, EachCommitLeavesWhatTheNextLifeResumesFrom)
{
    int row = 0;
    for (const TCrashCase& c : Cases) {
        SCOPED_TRACE("killed after commit " + std::to_string(c.Commits));
        // Each row its own messages (its own prefix) and claimer, in one store.
        const std::string number = "+7902" + std::to_string(++row) + "000001";
        const std::vector<std::string> prefixes{number.substr(1, 5)};
        const std::string claimer = "gw/route " + std::to_string(row);
        const std::vector<int64_t> ids = Store->Enqueue({Message(number, "A"), Message(number, "B")}, T0);
        const TClaimRequest claim{claimer, 1, prefixes, T0 + 1, Lease};
        const auto part = [&](int64_t Id, int PartNo, int Parts, TPartState State) {
            return TPartRecord{Id, PartNo, Parts, 42, State, 1, "", T0 + 2, std::nullopt, std::nullopt, std::nullopt, true};
        };
        const std::vector<std::function<bool()>> commits{
            [&] { return Store->Claim(claim).has_value(); },
            [&] { return Store->RecordPart(part(ids[0], 1, 2, TPartState::Writing), claimer).Held; },
            [&] { return Store->RecordPart(part(ids[0], 1, 2, TPartState::Submitted), claimer).Held; },
            [&] { return Store->RecordPart(part(ids[0], 2, 2, TPartState::Writing), claimer).Held; },
            [&] {
                const TEndAndClaim done = Store->EndAttemptAndClaim(
                    {ids[0], claimer, TMessageState::Sent, T0 + 3, 0, "", part(ids[0], 2, 2, TPartState::Submitted), 0},
                    claim, OpenOnlyPart());
                return done.Ended.Held && done.Next && done.Next->Message.Id == ids[1] && done.Next->Parts.empty();
            },
            [&] {
                return Store->EndAttempt(
                    {ids[1], claimer, TMessageState::Sent, T0 + 4, 0, "", part(ids[1], 1, 1, TPartState::Submitted), 0})
                    .Held;
            },
        };
        for (int k = 0; k < c.Commits; ++k)
            ASSERT_TRUE(commits[static_cast<size_t>(k)]()) << "commit " << k + 1;

        const std::unique_ptr<TMessageStore> after = Reopen();
        after->ReleaseLeases(claimer, T0 + 10);
        const std::optional<TMessageDetail> next = after->Claim({claimer, 1, prefixes, T0 + 11, Lease});
        ASSERT_EQ(next.has_value(), c.Next != nullptr);
        if (next) {
            EXPECT_EQ(next->Message.Text, c.Next);
            std::vector<TPartState> found;
            for (const TPartRecord& p : next->Parts)
                found.push_back(p.State);
            EXPECT_EQ(found, c.NextParts);
            // A's parts carry its concatenation reference; B's one part none.
            EXPECT_EQ(next->Message.Reference, next->Message.Text == "A" && !c.NextParts.empty()
                                                   ? std::optional<int>(42)
                                                   : std::nullopt);
            EXPECT_EQ(next->Message.Attempts, 2) << "the interrupted one and this one";
        }
        const std::optional<TMessageDetail> first = after->Find(ids[0]);
        EXPECT_EQ(first->Message.State, c.A);
        if (c.A == TMessageState::Sent) {
            EXPECT_EQ(first->Parts.size(), 2u);
            for (const TPartRecord& p : first->Parts)
                EXPECT_EQ(p.State, TPartState::Submitted);
        }
    }
}

TEST_P(CrashPoints, AnEndWithoutTheLeaseWritesNothingAndClaimsNothing)
{
    const std::vector<int64_t> ids = Store->Enqueue({Message("+79020000001", "A"), Message("+79020000002", "B")}, T0);
    ASSERT_TRUE(Store->Claim({"gw/route 1", 1, {"7"}, T0, Lease}));
    const TPartRecord last{ids[0], 1, 1, std::nullopt, TPartState::Submitted, 1, "+CMGS: 5", T0 + 1, 5, std::nullopt, std::nullopt};
    const TEndAndClaim done =
        Store->EndAttemptAndClaim({ids[0], "gw/route 2", TMessageState::Sent, T0 + 1, 0, "", last, 0},
                                  {"gw/route 2", 2, {"7"}, T0 + 1, Lease}, OpenOnlyPart());
    EXPECT_FALSE(done.Ended.Held);
    EXPECT_FALSE(done.Next);
    const std::optional<TMessageDetail> a = Store->Find(ids[0]);
    EXPECT_EQ(a->Message.State, TMessageState::Sending);
    EXPECT_TRUE(a->Parts.empty());
    EXPECT_EQ(Store->Find(ids[1])->Message.State, TMessageState::Queued);
    EXPECT_TRUE(Store->Find(ids[1])->Parts.empty());
}

// The route's lock not had in time, the opened part never went to the phone: its record goes
// with the attempt's end, so the next attempt does not take it for a part that may be out.
TEST_P(CrashPoints, AnOpenedPartNeverHandedToThePhoneIsNotLeftWriting)
{
    const std::vector<int64_t> ids = Store->Enqueue({Message("+79020000001", "A"), Message("+79020000002", "B")}, T0);
    const TClaimRequest claim{"gw/route 1", 1, {"7"}, T0, Lease};
    ASSERT_TRUE(Store->Claim(claim));
    const TEndAndClaim done = Store->EndAttemptAndClaim({ids[0], "gw/route 1", TMessageState::Sent, T0 + 1, 0, "", {}, 0},
                                                        claim, OpenOnlyPart());
    ASSERT_TRUE(done.Next);
    ASSERT_EQ(Store->Find(ids[1])->Parts.size(), 1u);
    ASSERT_TRUE(Store->EndAttempt(
        {ids[1], "gw/route 1", TMessageState::Queued, T0 + 2, T0 + 2, "Timeout", std::nullopt, 1}).Held);
    const std::optional<TMessageDetail> again = Store->Claim({"gw/route 1", 1, {"7"}, T0 + 3, Lease});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Message.Id, ids[1]);
    EXPECT_TRUE(again->Parts.empty());
}

} // namespace
