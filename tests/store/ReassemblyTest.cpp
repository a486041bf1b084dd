/*
 * Checks the rules that sort arriving message parts into messages, without a store. A table runs
 * sequences of parts through ArrivalOf while the test itself plays the store, holding one list of
 * kept parts and one of waiting parts, so a verdict depends on what came before. Two further tests
 * check how a group is joined and when a waiting group is overdue. Part derives text and times
 * from the sequence number, so expected values follow from the part numbers.
 */
#include <gtest/gtest.h>

#include "store/Reassembly.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;

// Part Sequence of Count with reference Reference from Sender, its centre time T0 + Sequence s.
TReceivedPart Part(int Sequence, int Count, std::optional<int> Reference = 42, std::string Sender = "+79001")
{
    TReceivedPart p;
    p.Sender = std::move(Sender);
    p.Text = std::string("<").append(std::to_string(Sequence)).append(">");
    p.CentreMs = T0 + 1000 * Sequence;
    p.Reference = Reference;
    p.Count = Count;
    p.Sequence = Sequence;
    p.ReceivedMs = T0 + 1000 * Sequence;
    return p;
}

TReceivedPart Relisted(TReceivedPart P)
{
    P.ReceivedMs += 60'000; // the phone lists it again a minute later
    return P;
}

TReceivedPart NewText(TReceivedPart P)
{
    P.Text = "another";
    // Another text and a centre time an hour later set this part apart from the one it copies,
    // though sender, reference, count and sequence agree. The dereference needs a part whose
    // CentreMs is set.
    P.CentreMs = *P.CentreMs + 3'600'000;
    return P;
}

struct TArrivalCase {
    const char* name;
    std::vector<TReceivedPart> parts; // in the order they come
    std::vector<TPartArrival> expected;
};

using A = TPartArrival;

const TArrivalCase ArrivalCases[] = {
    {"a message of its own", {Part(1, 1, std::nullopt)}, {A::Completes}},
    {"the same message listed again", {Part(1, 1, std::nullopt), Relisted(Part(1, 1, std::nullopt))},
     {A::Completes, A::Duplicate}},
    {"three parts in order", {Part(1, 3), Part(2, 3), Part(3, 3)}, {A::Waiting, A::Waiting, A::Completes}},
    {"three parts out of order", {Part(3, 3), Part(1, 3), Part(2, 3)}, {A::Waiting, A::Waiting, A::Completes}},
    {"a part listed again while waiting", {Part(1, 3), Relisted(Part(1, 3)), Part(2, 3), Part(3, 3)},
     {A::Waiting, A::Duplicate, A::Waiting, A::Completes}},
    {"a part listed again after the message was whole", {Part(1, 2), Part(2, 2), Relisted(Part(2, 2))},
     {A::Waiting, A::Completes, A::Duplicate}},
    {"another sender with the same reference waits apart",
     {Part(1, 2), Part(2, 2, 42, "+79002"), Part(2, 2)}, {A::Waiting, A::Waiting, A::Completes}},
    {"another count with the same reference waits apart", {Part(1, 2), Part(2, 3), Part(2, 2)},
     {A::Waiting, A::Waiting, A::Completes}},
    {"a reused reference while the old message waits", {Part(1, 3), Part(2, 3), NewText(Part(1, 3))},
     {A::Waiting, A::Waiting, A::StartsAnother}},
    {"a reused reference after the old message was whole", {Part(1, 2), Part(2, 2), NewText(Part(1, 2))},
     {A::Waiting, A::Completes, A::Waiting}},
    {"16-bit reference", {Part(2, 2, 40000), Part(1, 2, 40000)}, {A::Waiting, A::Completes}},
};

// Feeds each case through the rule as the store keeps its rows: every part kept, and the
// waiting ones until their message is made.
TEST(Reassembly, PartsArriving)
{
    for (const TArrivalCase& c : ArrivalCases) {
        std::vector<TReceivedPart> kept, waiting;
        ASSERT_EQ(c.parts.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            const TReceivedPart& part = c.parts[i];
            std::vector<TReceivedPart> group;
            for (const TReceivedPart& w : waiting)
                if (SameReceivedGroup(w, part))
                    group.push_back(w);
            const TPartArrival arrival = ArrivalOf(kept, group, part);
            EXPECT_EQ(arrival, c.expected[i]) << c.name << ", part " << i << ": " << PartArrivalName(arrival);
            // A duplicate changes neither list, so the next part is judged as if it had not come.
            if (arrival == A::Duplicate)
                continue;
            // Completes and StartsAnother both end the old group's wait. The erase comes before
            // the push below, which it would otherwise undo: after StartsAnother the reused part 1
            // is the only one of its group waiting.
            if (arrival != A::Waiting)
                std::erase_if(waiting, [&](const TReceivedPart& w) { return SameReceivedGroup(w, part); });
            if (arrival != A::Completes)
                waiting.push_back(part);
            kept.push_back(part);
        }
    }
}

TEST(Reassembly, JoinsInPartOrderFromTheEarliestCentreTime)
{
    TReceivedPart late = Part(1, 3);
    late.CentreMs.reset(); // unreadable stamp: the others decide
    const std::vector<TReceivedPart> parts{Part(3, 3), late, Part(2, 3)};
    EXPECT_EQ(JoinedText(parts), "<1><2><3>");
    // The centre times are T0 + 3000, none and T0 + 2000, so part 2's is the earliest readable
    // one.
    EXPECT_EQ(JoinedCentreMs(parts), T0 + 2000);
    EXPECT_EQ(JoinedCentreMs({late}), std::nullopt);
    EXPECT_EQ(JoinedText({Part(3, 3), Part(1, 3)}), "<1><3>");
}

TEST(Reassembly, GroupsAreOverdueFromTheirFirstPart)
{
    const int64_t timeout = 10'000;
    const std::vector<TReceivedPart> waiting{Part(2, 3), Part(1, 2, 7), Part(3, 3), Part(1, 2, 7, "+79002")};
    // First parts came at T0 + 2 s (ref 42), T0 + 1 s (ref 7 of both senders).
    EXPECT_TRUE(OverdueGroups(waiting, T0 + 1000 + timeout - 1, timeout).empty());
    // The limit is inclusive: 10 s after T0 + 1000 both groups of reference 7 are overdue, kept
    // apart by sender and given as indexes into waiting.
    EXPECT_EQ(OverdueGroups(waiting, T0 + 1000 + timeout, timeout), (std::vector<std::vector<size_t>>{{1}, {3}}));
    // Index 2 came at T0 + 3000 and has waited only 9 s, yet goes with its group, whose age counts
    // from index 0.
    EXPECT_EQ(OverdueGroups(waiting, T0 + 2000 + timeout, timeout),
              (std::vector<std::vector<size_t>>{{0, 2}, {1}, {3}}));
}

} // namespace
