#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "phone/nokia/NokiaWire.h"

using TOctets = std::vector<uint8_t>;

// One frame: 1E dest src type 00 n data [00] cs1 cs2, by default from the computer to the
// phone. The keep-alive 00 01 00 01 01 40 gives 1E 00 0C 04 00 06 00 01 00 01 01 40 13 42.
TOctets BuildFrame(uint8_t Type, std::span<const uint8_t> Data, uint8_t Destination = NokiaWire::AddrPhone,
                   uint8_t Source = NokiaWire::AddrComputer);

// The data blocks of the frames that carry one message. Each block is up to 120 message
// octets, then the frames-to-come count (1 on the last) and its sequence octet 0x40 + seq,
// seq counting on from FirstSeq modulo 8. An empty message still takes one frame.
std::vector<TOctets> MessageFrameData(std::span<const uint8_t> Message, int FirstSeq);

// The acknowledgement data for a frame of Type whose sequence octet was Seq.
TOctets AckData(uint8_t Type, uint8_t Seq);

// What one octet fed to the receiver completed.
enum class TFrameStep {
    Pending,  // the frame is not complete yet, or the octet was skipped
    Dropped,  // a frame failed the XOR test, or the message grew past the buffer
    Accepted, // a frame passed the XOR test
};
const char* FrameStepName(TFrameStep Step);

// The frame receiver's state machine, fed one octet at a time. It checks addresses and the
// XOR of all frame octets, and joins the frames of a message that spans several: each further
// frame's data overwrite the previous frame's two trailer octets, so the joined message ends
// with the final frame's frames-to-come and sequence octets.
class TNokiaReceiver {
public:
    enum class TState {
        WaitStart,  // skipping octets until 1E
        Destination,
        Source,
        Type,
        LengthHigh, // ignored on receipt
        LengthLow,
        Data,       // data, padding and the two checksums
    };

    // Takes frames addressed to Self from Peer: by default those the phone sends the computer.
    explicit TNokiaReceiver(uint8_t Self = NokiaWire::AddrComputer, uint8_t Peer = NokiaWire::AddrPhone)
        : Self(Self), Peer(Peer)
    {
    }

    TFrameStep Feed(uint8_t Octet);
    // Back to waiting for a frame start; a message being joined stays joined.
    void Restart() { StateNow = TState::WaitStart; }

    // After Accepted: the frame's type; whether it wants an acknowledgement and with which
    // sequence nibble; whether the message is complete (no further frame announced).
    uint8_t Type() const { return FrameType; }
    bool NeedsAck() const { return FrameType != NokiaWire::TypeAck && FrameType != NokiaWire::TypeLink; }
    uint8_t AckSeq() const;
    bool MessageComplete() const { return !Continuing; }
    // The assembled message (valid after Accepted with MessageComplete).
    std::span<const uint8_t> Message() const { return {Buffer.data(), MessageLength}; }
    TState State() const { return StateNow; }

private:
    TFrameStep EndFrame();

    const uint8_t Self;
    const uint8_t Peer;
    std::array<uint8_t, NokiaWire::RxBufferSize> Buffer{};
    TState StateNow = TState::WaitStart;
    size_t Pos = 0;
    size_t FrameEnd = 0;
    size_t MessageLength = 0;
    uint8_t Xor = 0;
    uint8_t FrameType = 0;
    bool Continuing = false;
};
const char* ReceiverStateName(TNokiaReceiver::TState State);
