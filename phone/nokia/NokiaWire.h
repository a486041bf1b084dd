#pragma once
#include <cstddef>
#include <cstdint>

// Wire constants of the phone's binary serial-bus frame protocol.
//
// Frame: 1E dest src type len-hi len-lo data... [00 pad when len odd] cs1 cs2
//   cs1 = XOR of the octets at even positions, cs2 = XOR of those at odd positions.
// Message data: 00 01 00 subtype params...; in a frame the message is followed by
//   frames-to-come (1 = last) and the sequence octet 0x40 + seq (seq 0..7).
namespace NokiaWire {

constexpr uint8_t FrameStart = 0x1E;
constexpr uint8_t AddrPhone = 0x00;    // destination of frames we send, source of frames we take
constexpr uint8_t AddrComputer = 0x0C; // source of frames we send, destination of frames we take

constexpr size_t FrameHeaderSize = 6;     // 1E dest src type len-hi len-lo
constexpr size_t MaxFrameData = 255;      // one length octet
constexpr size_t MessageChunk = 120;      // message octets per frame before the two trailer octets
constexpr uint8_t SequenceBase = 0x40;    // sequence octet = 0x40 + seq
constexpr int SequenceCount = 8;          // seq runs 0..7
constexpr uint8_t LastFrame = 0x01;       // frames-to-come octet of the final frame

// Message types.
constexpr uint8_t TypeSms = 0x02;         // submit, SMS centre; also the link set-up messages
constexpr uint8_t TypeMemory = 0x03;      // SMS memory status
constexpr uint8_t TypePhoneStatus = 0x04; // phone status; also the keep-alive
constexpr uint8_t TypeNetwork = 0x0A;     // network information
constexpr uint8_t TypeSmsFolder = 0x14;   // stored messages: read, delete, counts
constexpr uint8_t TypeIdentity = 0x64;    // identity / accessory authentication
constexpr uint8_t TypeAck = 0x7F;         // acknowledgement: data = acked type, seq AND 0x0F
constexpr uint8_t TypeLink = 0xF1;        // link-level frame, never acknowledged

// The submit result's octet holding the message reference the phone gave the submit.
constexpr size_t SubmitOkReferenceAt = 4;

// A stored status report's (folder kind 1 of the read reply) message reference and status.
constexpr uint8_t StoredKindReport = 0x01;
constexpr size_t ReportReferenceAt = 21;
constexpr size_t ReportStatusAt = 22;

// Subtypes (message octet 3) of the replies the gateway handles.
constexpr uint8_t SubSubmitOk = 0x02;     // type 02: 00 01 00 02 ref
constexpr uint8_t SubSubmitFailed = 0x03; // type 02
constexpr uint8_t SubSmscOk1 = 0x31;      // type 02
constexpr uint8_t SubSmscOk2 = 0x34;      // type 02
constexpr uint8_t SubSmscFailed = 0x35;   // type 02
constexpr uint8_t SubMemoryOk = 0x08;     // type 03
constexpr uint8_t SubMemoryError = 0x09;  // type 03
constexpr uint8_t SubPhoneStatus = 0x02;  // type 04
constexpr uint8_t SubNetworkInfo = 0x71;  // type 0A
constexpr uint8_t SubReadOk = 0x08;       // type 14
constexpr uint8_t SubReadError = 0x09;    // type 14
constexpr uint8_t SubDeleteOk = 0x0B;     // type 14
constexpr uint8_t SubSmsStatusOk = 0x37;  // type 14
constexpr uint8_t SubSmsStatusError = 0x38; // type 14

// Memory-status error codes (o[4] of 03/09) that the gateway answers with a failure.
constexpr uint8_t MemoryErrorCodes[] = {0x6F, 0x7D, 0x8D};
// Read-refusal codes (o[4] of 14/09).
constexpr uint8_t ReadErrorInvalid = 0x02;
constexpr uint8_t ReadErrorEmpty = 0x07;

// Subtypes of the requests the gateway sends.
constexpr uint8_t SubStatusRequest = 0x01;   // type 04: 00 01 00 01 (keep-alive too)
constexpr uint8_t SubNetworkRequest = 0x70;  // type 0A
constexpr uint8_t SubMemoryRequest = 0x07;   // type 03: 00 01 00 07 01
constexpr uint8_t SubSmsStatusRequest = 0x36; // type 14: 00 01 00 36 64
constexpr uint8_t SubReadRequest = 0x07;     // type 02: 00 01 00 07 02 loc 01 64
constexpr uint8_t SubDeleteRequest = 0x0A;   // type 14: 00 01 00 0A 02 loc
constexpr uint8_t SubSubmitRequest = 0x01;   // type 02: 00 01 00 01 02 00 ...
constexpr uint8_t SubIdentityRequest = 0x10; // type 64: 00 01 00 10
constexpr uint8_t SubIdentityAnswer = 0x12;  // type 64: 00 01 00 12 answer[16] name[20] 00...

// Link wake-up written raw before the start-up messages: 32 x 55 then C1.
constexpr size_t WakeUpCount = 32;
constexpr uint8_t WakeUpOctet = 0x55;
constexpr uint8_t WakeUpEnd = 0xC1;

// Message octets of the identity message (type 64) the gateway reads.
constexpr size_t IdentityAt = 9;       // o[9..29], its first 15 octets the IMEI in ASCII
constexpr size_t IdentitySize = 21;
constexpr size_t ModelAt = 25;
constexpr size_t ProductionCodeAt = 31;
constexpr size_t HardwareAt = 39;
constexpr size_t FirmwareAt = 44;
constexpr size_t ChallengeAt = 50;     // o[50..53]
constexpr size_t ChallengeSize = 4;
constexpr size_t AuthAnswerSize = 16;
constexpr size_t IdentityReplySize = 45;

// Largest assembled message; a longer one is dropped.
constexpr size_t RxBufferSize = 16384;

} // namespace NokiaWire
