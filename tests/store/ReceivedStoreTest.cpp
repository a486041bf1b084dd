/*
 * Puts parts into the store as a receiver would and reads back what comes of them: joined
 * messages, incomplete ones closed after a timeout, and the events that announce them. A part
 * waits in the store until its last sibling arrives or CloseOverdueParts gives up on it. Events
 * then leave by two ways, deliveries with retries and the receive command, and per message they
 * leave in order. Each call is handed its time, so timeouts and retries are tested to the
 * millisecond without sleeping.
 */
#include <gtest/gtest.h>

#include "tests/store/StoreBackends.h"

namespace {

// Times in these tests are offsets in milliseconds from this fixed moment, so no result depends on
// the clock.
constexpr int64_t T0 = 1'700'000'000'000;
constexpr int64_t Hour = 3'600'000;

// Sender, route and the 200 are the same in each call, so parts made by separate calls can belong
// to one message. The centre's time differs by part: part 1 gets T0 - 4999 and part 3 T0 - 4997,
// which lets a test tell whose time the joined message took.
TReceivedPart Part(int Sequence, int Count, std::string Text, int64_t At)
{
    return {"+79001234567", std::move(Text), 2, T0 - 5000 + Sequence, 200, Count, Sequence, At};
}

class ReceivedStore : public TStoreBackendTest {
protected:
    // Looks back a whole day, so no event of these tests is too old to be listed.
    std::vector<TEventRecord> Due(int64_t Now) { return Store->DueEvents(Now, Now - 24 * Hour, 100); }
};

QARN_STORE_BACKENDS(ReceivedStore);

TEST_P(ReceivedStore, JoinsThreePartsOnceAcrossReopenAndIgnoresARelistedOne)
{
    // The last part comes first: the join has to go by Sequence, not by arrival.
    EXPECT_EQ(Store->RecordReceived(Part(3, 3, "ь!", T0)).Arrival, TPartArrival::Waiting);
    EXPECT_EQ(Store->RecordReceived(Part(1, 3, "Прив", T0 + 1)).Arrival, TPartArrival::Waiting);
    // The later arrival time does not make it a new part; the same sequence of the same message is
    // enough for a duplicate.
    EXPECT_EQ(Store->RecordReceived(Part(1, 3, "Прив", T0 + 2)).Arrival, TPartArrival::Duplicate);
    // The two waiting parts must now come from storage, not from the memory of the first store
    // object.
    Store = Reopen();
    const TReceivedOutcome whole = Store->RecordReceived(Part(2, 3, "ет 😀 мир", T0 + 3));
    ASSERT_EQ(whole.Arrival, TPartArrival::Completes);
    ASSERT_EQ(whole.Messages.size(), 1u);
    // The join must not forget its parts. Were this one taken as new, it would wait alone and turn
    // up in the CloseOverdueParts check below.
    EXPECT_EQ(Store->RecordReceived(Part(3, 3, "ь!", T0 + 4)).Arrival, TPartArrival::Duplicate);

    const auto found = Store->Find(whole.Messages[0]);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->Message.Outgoing);
    EXPECT_EQ(found->Message.Text, "Привет 😀 мирь!");
    EXPECT_EQ(found->Message.State, TMessageState::Received);
    EXPECT_EQ(found->Message.PartCount, 3);
    EXPECT_EQ(found->Message.Route, 2);
    EXPECT_TRUE(found->Message.Complete);
    EXPECT_EQ(found->Message.CentreMs, T0 - 5000 + 1); // part 1's
    EXPECT_EQ(found->Message.CreatedMs, T0 + 3);       // joined as the last part came
    ASSERT_EQ(found->ReceivedParts.size(), 3u);
    EXPECT_EQ(found->ReceivedParts[0].Sequence, 1);
    EXPECT_EQ(found->ReceivedParts[2].Text, "ь!");
    EXPECT_TRUE(Store->CloseOverdueParts(T0 + 48 * Hour, Hour).empty()) << "nothing left waiting";

    // Three parts and two duplicates raise a single event, that of the joined message.
    const auto events = Due(T0 + 10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, TEventKind::MessageReceived);
    EXPECT_EQ(events[0].MessageId, whole.Messages[0]);
    EXPECT_EQ(events[0].Delivery.size(), 32u);
    // The command finds the event though no delivery of it has ended, so the two do not wait for
    // each other.
    const auto command = Store->NextCommandEvent(T0 - Hour);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->Id, events[0].Id);
    Store->CommandRan(command->Id);
    EXPECT_FALSE(Store->NextCommandEvent(T0 - Hour));
}

TEST_P(ReceivedStore, AMessageLeftWaitingBecomesIncompleteAfterTheTimeout)
{
    Store->RecordReceived(Part(1, 3, "first", T0));
    Store->RecordReceived(Part(3, 3, "third", T0 + 1000));
    // The timeout runs from the first part to arrive and its bound is included: at T0 + Hour part
    // 3 has waited only 3'599'000 ms, yet the message is closed, and one millisecond earlier it is
    // not.
    EXPECT_TRUE(Store->CloseOverdueParts(T0 + Hour - 1, Hour).empty());
    const std::vector<int64_t> closed = Store->CloseOverdueParts(T0 + Hour, Hour);
    ASSERT_EQ(closed.size(), 1u);
    const auto found = Store->Find(closed[0]);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->Message.Complete);
    // The parts at hand are joined in sequence with no mark for the gap; PartCount still tells the
    // 3 announced.
    EXPECT_EQ(found->Message.Text, "firstthird");
    EXPECT_EQ(found->Message.PartCount, 3);
    EXPECT_EQ(found->ReceivedParts.size(), 2u);
    // The missing part, late, starts a message of its own that will be incomplete too.
    EXPECT_EQ(Store->RecordReceived(Part(2, 3, "second", T0 + 2 * Hour)).Arrival, TPartArrival::Waiting);
    // The late part has waited 1 ms here, and the message closed before is not reported a second
    // time.
    EXPECT_TRUE(Store->CloseOverdueParts(T0 + 2 * Hour + 1, Hour).empty());
}

TEST_P(ReceivedStore, StatusEventsComeInOrderPerMessageAndWaitForTheEarlierOne)
{
    TNewMessage one, two;
    one.Number = "+79020000001";
    one.Text = "one";
    two.Number = "+79020000002";
    two.Text = "two";
    const auto ids = Store->Enqueue({one, two}, T0);
    // Claiming and ending the attempt change the first message's state twice, which adds two
    // events behind its queued one.
    const auto claimed = Store->Claim({"route 1", 1, {"7902"}, T0 + 1, 60'000});
    ASSERT_TRUE(claimed);
    ASSERT_TRUE(Store->EndAttempt({claimed->Message.Id, "route 1", TMessageState::Sent, T0 + 2, 0, "", {}, 0}).Held);

    // Only the first event of each message is due: queued of both.
    auto due = Due(T0 + 10);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].MessageId, ids[0]);
    EXPECT_EQ(due[0].State, TMessageState::Queued);
    EXPECT_FALSE(due[0].Previous);
    EXPECT_EQ(due[1].MessageId, ids[1]);
    // Two queued events, plus sending and sent of the first message.
    EXPECT_EQ(Store->PendingEvents(T0 - Hour), 4);

    // The first message's delivery fails: its later events wait behind it until it is due again.
    Store->EndDeliveries({{due[0].Id, false, false, T0 + 10, T0 + 1000, "refused"}, {due[1].Id, true, false, T0 + 10, 0, ""}});
    // The second message has nothing left, and the first one's failed event is not due before T0 +
    // 1000.
    EXPECT_TRUE(Due(T0 + 999).empty());
    due = Due(T0 + 1000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].State, TMessageState::Queued);
    EXPECT_EQ(due[0].Attempts, 1);
    Store->EndDeliveries({{due[0].Id, true, false, T0 + 1000, 0, ""}});
    due = Due(T0 + 1000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].State, TMessageState::Sending);
    EXPECT_EQ(due[0].Previous, TMessageState::Queued);
    EXPECT_EQ(due[0].Route, 1);
    Store->EndDeliveries({{due[0].Id, false, true, T0 + 1000, 0, "gave up"}});
    due = Due(T0 + 1000);
    ASSERT_EQ(due.size(), 1u) << "a given-up event no longer holds the next";
    EXPECT_EQ(due[0].State, TMessageState::Sent);
    EXPECT_EQ(due[0].Previous, TMessageState::Sending);
    EXPECT_EQ(Store->PendingEvents(T0 - Hour), 1);
    // The remaining sent event was made at exactly T0 + 2, so the bound itself is left out.
    EXPECT_EQ(Store->PendingEvents(T0 + 2), 0) << "only events after the given moment count";
    EXPECT_FALSE(Store->NextCommandEvent(T0 - Hour)) << "sends run no receive command";
}

} // namespace

// The notifier's one call: each due event with its message as Find gives it, received parts
// included, the parts sent and the attempts left out.
TEST_P(ReceivedStore, DueDeliveriesComeWithTheirMessagesAsFindGivesThem)
{
    Store->RecordReceived(Part(2, 2, " world", T0));
    // Part 1 completes the pair here; at(0) throws if no message came of it, rather than reading
    // past the end.
    const int64_t received = Store->RecordReceived(Part(1, 2, "Hello", T0 + 1)).Messages.at(0);
    const int64_t single = Store->RecordReceived(Part(1, 1, "one", T0 + 2)).Messages.at(0);
    const int64_t queued = Store->Enqueue({{"+79021234567", "out", 0, false, {}, "", ""}}, T0 + 3).at(0);
    // Adds a second event to the message. The due one is still the queued event, while its message
    // is compared with Find below and so shows the present state.
    Store->Cancel(queued, T0 + 4);

    const std::vector<TDueEvent> due = Store->DueDeliveries(T0 + 10, T0 - Hour, 100);
    std::vector<int64_t> ids;
    for (const TDueEvent& d : due) {
        ids.push_back(d.Event.MessageId);
        ASSERT_TRUE(d.Message) << d.Event.MessageId;
        const std::optional<TMessageDetail> found = Store->Find(d.Event.MessageId);
        EXPECT_EQ(d.Message->Message.Text, found->Message.Text);
        EXPECT_EQ(d.Message->Message.State, found->Message.State);
        EXPECT_EQ(d.Message->Message.Number, found->Message.Number);
        // Must hold before the loop, which indexes both lists by the size of one.
        ASSERT_EQ(d.Message->ReceivedParts.size(), found->ReceivedParts.size());
        for (size_t i = 0; i < found->ReceivedParts.size(); ++i)
            EXPECT_EQ(d.Message->ReceivedParts[i].Text, found->ReceivedParts[i].Text);
        EXPECT_TRUE(d.Message->Parts.empty());
    }
    // The queued message's first event only: its own events go out in order.
    EXPECT_EQ(ids, (std::vector<int64_t>{received, single, queued}));
    EXPECT_EQ(due[0].Message->ReceivedParts.size(), 2u);
}
