/*
 * Checks the wire format in both directions. Sending is tested by comparing what MessageFrameData
 * and BuildFrame return with exact octets and sizes; receiving by building frames with the phone's
 * addresses and passing them through FeedAll to a TNokiaReceiver. The receiver holds the state
 * between calls: a partly read frame or an unfinished message stays in it, so the joining tests
 * feed several frames to one object, while cases that must not affect each other get a new one.
 */
#include <gtest/gtest.h>

#include <random>

#include "phone/nokia/NokiaFrame.h"

using namespace NokiaWire;

namespace {

// A frame as the phone sends it: 1E 0C 00 type 00 n data [00] cs1 cs2.
TOctets PhoneFrame(uint8_t Type, const TOctets& Data)
{
    // The destination comes before the source, so the addresses are swapped against BuildFrame's
    // defaults, which give 1E 00 0C.
    return BuildFrame(Type, Data, AddrComputer, AddrPhone);
}

struct TFed {
    std::vector<TFrameStep> Steps; // non-pending steps only
    std::vector<TOctets> Messages; // complete messages, in order
    std::vector<std::pair<uint8_t, uint8_t>> Acks;
};

// Reads type, sequence and message straight after an Accepted step and copies the message, because
// the next octet may change the receiver's state. An accepted frame that does not finish its
// message can add an acknowledgement but no message.
TFed FeedAll(TNokiaReceiver& Receiver, const TOctets& Octets)
{
    TFed fed;
    for (uint8_t octet : Octets) {
        const TFrameStep step = Receiver.Feed(octet);
        if (step == TFrameStep::Pending)
            continue;
        fed.Steps.push_back(step);
        if (step != TFrameStep::Accepted)
            continue;
        if (Receiver.NeedsAck())
            fed.Acks.emplace_back(Receiver.Type(), Receiver.AckSeq());
        if (Receiver.MessageComplete())
            fed.Messages.emplace_back(Receiver.Message().begin(), Receiver.Message().end());
    }
    return fed;
}

TOctets Concat(std::initializer_list<TOctets> Parts)
{
    TOctets all;
    for (const TOctets& part : Parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

} // namespace

TEST(NokiaFrame, KeepAliveOnTheWire)
{
    // The message gains two closing octets: 0x01 for the frame count and 0x40 for sequence 0,
    // making the length 6.
    const auto blocks = MessageFrameData(TOctets{0x00, 0x01, 0x00, 0x01}, 0);
    ASSERT_EQ(blocks.size(), 1u);
    // The checksums are XORs over alternate octets. Those at even positions give 1E ^ 0C ^ 01 =
    // 13, those at odd positions 04 ^ 06 ^ 01 ^ 01 ^ 40 = 42.
    EXPECT_EQ(BuildFrame(TypePhoneStatus, blocks[0]),
              (TOctets{0x1E, 0x00, 0x0C, 0x04, 0x00, 0x06, 0x00, 0x01, 0x00, 0x01, 0x01, 0x40, 0x13, 0x42}));
}

TEST(NokiaFrame, OddLengthGetsPaddingBeforeChecksums)
{
    // The length octet stays 1 although a zero follows the data: the padding is not counted, it
    // only keeps the two checksum columns aligned.
    EXPECT_EQ(BuildFrame(TypeAck, TOctets{0x04}), (TOctets{0x1E, 0x00, 0x0C, 0x7F, 0x00, 0x01, 0x04, 0x00, 0x1E ^ 0x0C ^ 0x04, 0x7F ^ 0x01}));
}

TEST(NokiaFrame, LongMessageSplitsIn120OctetChunks)
{
    struct Case {
        const char* name;
        size_t length;
        int firstSeq;
        // Sizes include the two closing octets, so 121 octets give 120 + 2 and 1 + 2. An empty
        // message still takes one frame.
        std::vector<size_t> sizes;
    } cases[] = {
        {"empty", 0, 0, {2}},
        {"120 in one", 120, 3, {122}},
        {"121 in two", 121, 7, {122, 3}},
        {"241 in three", 241, 6, {122, 122, 3}},
    };
    for (const Case& c : cases) {
        TOctets message(c.length);
        for (size_t i = 0; i < message.size(); ++i)
            message[i] = static_cast<uint8_t>(i);
        const auto blocks = MessageFrameData(message, c.firstSeq);
        ASSERT_EQ(blocks.size(), c.sizes.size()) << c.name;
        TOctets joined;
        for (size_t k = 0; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k].size(), c.sizes[k]) << c.name << " frame " << k;
            // The count includes the frame itself: three frames carry 3, 2, 1, and 1 marks the
            // last.
            EXPECT_EQ(blocks[k][blocks[k].size() - 2], blocks.size() - k) << c.name << " frames to come " << k;
            // The sequence wraps after 7: three frames starting at 6 end in 0x46, 0x47 and 0x40.
            EXPECT_EQ(blocks[k].back(), 0x40 + (c.firstSeq + k) % 8) << c.name << " sequence " << k;
            joined.insert(joined.end(), blocks[k].begin(), blocks[k].end() - 2);
        }
        EXPECT_EQ(joined, message) << c.name;
    }
}

TEST(NokiaReceiver, AcceptsAndAcknowledgesAPhoneFrame)
{
    TNokiaReceiver receiver;
    const TOctets data = {0x00, 0x01, 0x00, 0x02, 0x01, 0x41};
    // The two octets before the frame are line noise. They must be skipped without a step of their
    // own, or Steps would hold more than the one Accepted.
    const TFed fed = FeedAll(receiver, Concat({{0x55, 0x00}, PhoneFrame(TypePhoneStatus, data)}));
    EXPECT_EQ(fed.Steps, (std::vector<TFrameStep>{TFrameStep::Accepted}));
    ASSERT_EQ(fed.Acks.size(), 1u);
    // The acknowledged sequence is the low part of the closing octet: 0x41 gives 1.
    EXPECT_EQ(fed.Acks[0], std::make_pair(TypePhoneStatus, uint8_t{0x01}));
    ASSERT_EQ(fed.Messages.size(), 1u);
    EXPECT_EQ(fed.Messages[0], data);
    EXPECT_EQ(receiver.State(), TNokiaReceiver::TState::WaitStart) << ReceiverStateName(receiver.State());
}

TEST(NokiaReceiver, BadFramesAreNeitherAcknowledgedNorHandled)
{
    // Seven data octets make this a padded frame, so the bad variants also cover the path with a
    // padding octet.
    const TOctets good = PhoneFrame(TypePhoneStatus, {0x00, 0x01, 0x00, 0x02, 0x05, 0x01, 0x42});
    TOctets badChecksum = good;
    badChecksum.back() ^= 0x01;
    TOctets badData = good;
    badData[8] ^= 0x10;
    TOctets wrongDestination = good;
    wrongDestination[1] = 0x00;
    TOctets wrongSource = good;
    wrongSource[2] = 0x10;
    struct Case {
        const char* name;
        TOctets frame;
        // A failed checksum is reported as one Dropped step, whereas a frame with a foreign
        // address is passed over without any step.
        size_t dropped;
    } cases[] = {
        {"checksum 2 off by one bit", badChecksum, 1},
        {"data octet changed", badData, 1},
        {"addressed to the phone", wrongDestination, 0},
        {"from another source", wrongSource, 0},
    };
    for (const Case& c : cases) {
        TNokiaReceiver receiver;
        const TFed fed = FeedAll(receiver, c.frame);
        EXPECT_TRUE(fed.Acks.empty()) << c.name;
        EXPECT_TRUE(fed.Messages.empty()) << c.name;
        EXPECT_EQ(fed.Steps.size(), c.dropped) << c.name;
        // The receiver recovers on the next good frame.
        const TFed after = FeedAll(receiver, good);
        EXPECT_EQ(after.Messages.size(), 1u) << c.name;
    }
}

TEST(NokiaReceiver, AckAndLinkFramesAreNotAcknowledged)
{
    for (uint8_t type : {TypeAck, TypeLink}) {
        TNokiaReceiver receiver;
        // In an ordinary frame the 0x02 before the last octet would announce another frame. These
        // two types carry no such count, so the message must be complete at once.
        const TFed fed = FeedAll(receiver, PhoneFrame(type, {0x02, 0x03}));
        EXPECT_EQ(fed.Steps, (std::vector<TFrameStep>{TFrameStep::Accepted})) << int(type);
        EXPECT_TRUE(fed.Acks.empty()) << int(type);
        EXPECT_EQ(fed.Messages.size(), 1u) << int(type);
    }
}

TEST(NokiaReceiver, TwoFrameMessageHandledOnceOnTheJoinedData)
{
    TOctets message(200);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i * 7);
    const auto blocks = MessageFrameData(message, 5);
    ASSERT_EQ(blocks.size(), 2u);
    // Octet 120 follows the 120 message octets and says two frames remain, this one included.
    EXPECT_EQ(blocks[0][120], 0x02);
    TNokiaReceiver receiver;
    const TFed first = FeedAll(receiver, PhoneFrame(TypeSmsFolder, blocks[0]));
    EXPECT_EQ(first.Acks.size(), 1u);
    EXPECT_TRUE(first.Messages.empty()) << "handled before its second frame";
    const TFed second = FeedAll(receiver, PhoneFrame(TypeSmsFolder, blocks[1]));
    ASSERT_EQ(second.Messages.size(), 1u);
    // Only the last frame's closing octets stay in the joined message; those of the first are
    // removed, otherwise 02 45 would sit in the middle of the data.
    TOctets expected = message;
    expected.push_back(0x01);
    expected.push_back(0x40 + 6);
    EXPECT_EQ(second.Messages[0], expected);
    EXPECT_EQ(second.Acks[0], std::make_pair(TypeSmsFolder, uint8_t{0x06}));
}

TEST(NokiaReceiver, AnotherTypeBreaksAJoin)
{
    TOctets message(150, 0x33);
    const auto blocks = MessageFrameData(message, 0);
    TNokiaReceiver receiver;
    // 150 octets need two frames, so after this one the receiver still holds 120 octets of an
    // unfinished message. None of them may turn up in the status message that follows.
    FeedAll(receiver, PhoneFrame(TypeSmsFolder, blocks[0]));
    const TOctets status = {0x00, 0x01, 0x00, 0x02, 0x01, 0x40};
    const TFed fed = FeedAll(receiver, PhoneFrame(TypePhoneStatus, status));
    ASSERT_EQ(fed.Messages.size(), 1u);
    EXPECT_EQ(fed.Messages[0], status);
}

TEST(NokiaReceiver, MessagePastTheBufferIsDropped)
{
    TNokiaReceiver receiver;
    TOctets block(122, 0x11);
    block[120] = 0x02; // always one more frame to come
    size_t dropped = 0, handled = 0;
    // 200 frames of 120 octets offer 24000 octets to one message that never ends. The test needs
    // at least one drop and does not depend on the exact buffer size.
    for (int i = 0; i < 200; ++i) {
        block[121] = static_cast<uint8_t>(0x40 + i % 8);
        const TFed fed = FeedAll(receiver, PhoneFrame(TypeSmsFolder, block));
        for (TFrameStep step : fed.Steps)
            dropped += step == TFrameStep::Dropped;
        handled += fed.Messages.size();
    }
    EXPECT_GE(dropped, 1u);
    EXPECT_EQ(handled, 0u);
}

TEST(NokiaReceiver, RandomSizedPiecesGiveTheSameMessages)
{
    TOctets stream;
    std::vector<TOctets> expected;
    for (int m = 0; m < 6; ++m) {
        // Lengths run from 10 to 275 in steps of 53, so the first three messages fit one frame,
        // the next two need two and the last needs three.
        TOctets message(static_cast<size_t>(10 + m * 53), static_cast<uint8_t>(m));
        for (const TOctets& block : MessageFrameData(message, m))
            stream = Concat({stream, {0xAA}, PhoneFrame(TypeSmsFolder, block)});
        message.push_back(0x01);
        message.push_back(static_cast<uint8_t>(0x40 + (m + (message.size() - 3) / 120) % 8));
        expected.push_back(message);
    }
    // The seed differs on each run and is printed on failure, so that a failing split can be
    // repeated.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    TNokiaReceiver receiver;
    std::vector<TOctets> got;
    for (size_t at = 0; at < stream.size();) {
        // Pieces are 1 to 40 octets long, cut to what is left of the stream. They end anywhere in
        // a frame, and only the receiver declared outside the loop carries the unfinished part
        // over.
        const size_t piece = std::min<size_t>(stream.size() - at, random() % 40 + 1);
        const TFed fed = FeedAll(receiver, TOctets(stream.begin() + at, stream.begin() + at + piece));
        got.insert(got.end(), fed.Messages.begin(), fed.Messages.end());
        at += piece;
    }
    EXPECT_EQ(got, expected) << "seed " << seed;
}
