/*
 * Turns messages into checksummed frames for the port and turns received octets back into
 * messages. Sending splits a message with MessageFrameData and wraps each block with BuildFrame.
 * Receiving runs one octet at a time through Feed, whose states follow the frame layout until
 * EndFrame judges the XOR and decides whether the message goes on in another frame. Buffer,
 * MessageLength and Continuing carry over between frames, so a caller must use an accepted message
 * before feeding more octets.
 */
#include "phone/nokia/NokiaFrame.h"

#include <cassert>

using namespace NokiaWire;

TOctets BuildFrame(uint8_t Type, std::span<const uint8_t> Data, uint8_t Destination, uint8_t Source)
{
    assert(Data.size() <= MaxFrameData);
    TOctets frame;
    frame.reserve(FrameHeaderSize + Data.size() + 3);
    for (uint8_t octet : {FrameStart, Destination, Source, Type, uint8_t{0}, static_cast<uint8_t>(Data.size())})
        frame.push_back(octet);
    for (uint8_t octet : Data)
        frame.push_back(octet);
    // Padding makes the length even, so the two checksums land on an even and an odd position and
    // cancel their own halves.
    if (Data.size() % 2 == 1)
        frame.push_back(0);
    // For the keep-alive the even octets 1E 0C 00 00 00 01 give 13 and the odd ones 00 04 06 01 01
    // 40 give 42.
    uint8_t even = 0, odd = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        (i % 2 == 0 ? even : odd) ^= frame[i];
    frame.push_back(even);
    frame.push_back(odd);
    return frame;
}

std::vector<TOctets> MessageFrameData(std::span<const uint8_t> Message, int FirstSeq)
{
    // 250 octets give 3 frames of 120, 120 and 10, counted down 3, 2, 1.
    const size_t frames = Message.empty() ? 1 : (Message.size() + MessageChunk - 1) / MessageChunk;
    std::vector<TOctets> blocks;
    for (size_t k = 0; k < frames; ++k) {
        const auto chunk = Message.subspan(k * MessageChunk).first(std::min(MessageChunk, Message.size() - k * MessageChunk));
        TOctets block(chunk.begin(), chunk.end());
        block.push_back(static_cast<uint8_t>(frames - k));
        block.push_back(static_cast<uint8_t>(SequenceBase + (FirstSeq + static_cast<int>(k)) % SequenceCount));
        blocks.push_back(std::move(block));
    }
    return blocks;
}

TOctets AckData(uint8_t Type, uint8_t Seq)
{
    return {Type, static_cast<uint8_t>(Seq & 0x0F)};
}

const char* FrameStepName(TFrameStep Step)
{
    switch (Step) {
    case TFrameStep::Pending:
        return "pending";
    case TFrameStep::Dropped:
        return "dropped";
    case TFrameStep::Accepted:
        return "accepted";
    }
    return "?";
}

const char* ReceiverStateName(TNokiaReceiver::TState State)
{
    using S = TNokiaReceiver::TState;
    switch (State) {
    case S::WaitStart:
        return "wait start";
    case S::Destination:
        return "destination";
    case S::Source:
        return "source";
    case S::Type:
        return "type";
    case S::LengthHigh:
        return "length high";
    case S::LengthLow:
        return "length low";
    case S::Data:
        return "data";
    }
    return "?";
}

uint8_t TNokiaReceiver::AckSeq() const
{
    // A frame without data has no sequence octet; it is acknowledged with 0.
    return MessageLength == 0 ? 0 : static_cast<uint8_t>(Buffer[MessageLength - 1] & 0x0F);
}

// A frame passes when the XOR of all its octets, 1E through cs2, is 0: that is cs1 and cs2
// together cancelling the even and odd halves.
TFrameStep TNokiaReceiver::Feed(uint8_t Octet)
{
    Xor ^= Octet;
    switch (StateNow) {
    case TState::WaitStart:
        if (Octet == FrameStart) {
            Pos = Continuing ? MessageLength - 2 : 0;
            Xor = FrameStart;
            StateNow = TState::Destination;
        }
        return TFrameStep::Pending;
    case TState::Destination:
        StateNow = Octet == Self ? TState::Source : TState::WaitStart;
        return TFrameStep::Pending;
    case TState::Source:
        StateNow = Octet == Peer ? TState::Type : TState::WaitStart;
        return TFrameStep::Pending;
    case TState::Type:
        // Compared before FrameType is replaced: another type abandons the message being joined.
        if (Continuing && Octet != FrameType) {
            Continuing = false;
            Pos = 0;
        }
        FrameType = Octet;
        StateNow = TState::LengthHigh;
        return TFrameStep::Pending;
    case TState::LengthHigh:
        StateNow = TState::LengthLow;
        return TFrameStep::Pending;
    case TState::LengthLow:
        // A first frame of 122 data octets followed by one of 12 gives 122 + 12 - 2 = 132, with
        // Pos starting at 120.
        MessageLength = Continuing ? MessageLength + Octet - 2 : Octet;
        // The padding octet follows this frame's odd data length.
        FrameEnd = Pos + Octet + (Octet & 1) + 2;
        StateNow = TState::Data;
        return TFrameStep::Pending;
    case TState::Data:
        Buffer[Pos++] = Octet;
        // Tested before the frame end, so the checksums too must leave at least one octet of the
        // buffer free.
        if (Pos >= Buffer.size()) {
            Continuing = false;
            StateNow = TState::WaitStart;
            return TFrameStep::Dropped;
        }
        return Pos == FrameEnd ? EndFrame() : TFrameStep::Pending;
    }
    return TFrameStep::Pending;
}

TFrameStep TNokiaReceiver::EndFrame()
{
    StateNow = TState::WaitStart;
    if (Xor != 0) {
        Continuing = false;
        return TFrameStep::Dropped;
    }
    // Acknowledgement and link frames are not searched for a count. Continuing is already false
    // for them, as the type change cleared it, so they count as complete.
    if (NeedsAck())
        Continuing = MessageLength > 1 && Buffer[MessageLength - 2] != LastFrame;
    return TFrameStep::Accepted;
}
