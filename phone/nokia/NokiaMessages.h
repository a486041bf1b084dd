#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "phone/nokia/NokiaWire.h"
#include "phone/nokia/NokiaFrame.h"
#include "sms/SmsMessage.h"

// The messages of the frame protocol as values: requests the gateway sends and the replies it
// decodes. Message octet i is o[i]; o[3] is the subtype. Decoders read octets past the end of a
// short message as 0.

// The requests that wait for a reply, one reply kind each.
enum class TNokiaRequest {
    MemoryStatus,
    Delete,
    Read,
    Submit,
    Network,
    PhoneStatus,
    SmsStatus,
    Identity,
};
const char* NokiaRequestName(TNokiaRequest Request);

struct TNokiaMessage {
    uint8_t Type = 0;
    TOctets Data;
};

// The request message of every kind but Submit; Location is used by Read and Delete.
//   Network 0A: 00 01 00 70        PhoneStatus 04: 00 01 00 01 (the keep-alive too)
//   MemoryStatus 03: 00 01 00 07 01   SmsStatus 14: 00 01 00 36 64
//   Read 02: 00 01 00 07 02 loc 01 64  Delete 14: 00 01 00 0A 02 loc
//   Identity 64: 00 01 00 10
TNokiaMessage RequestMessage(TNokiaRequest Request, uint8_t Location = 0);

// The messages of the link start-up after the raw wake-up octets, each followed by its pause.
struct TStartupStep {
    TNokiaMessage Message;
    bool LongPause; // the identity request waits 500 ms, the others 50 ms
};
std::vector<TStartupStep> StartupSteps();

// The submit message (type 02) of Message through centre Smsc: the SMS-SUBMIT fields at fixed
// octets, user data from octet 42. Nothing when a text without header has over 160 characters.
std::optional<TOctets> BuildSubmitMessage(const TSmsMessage& Message, std::string_view Smsc);

struct TNokiaPhoneStatus {
    std::string PhoneState;
    std::string PowerSource;
    std::string RfLevel;
    std::string BatteryLevel;
};
// Phone status (04 / 02): state o[4], signal o[5], power source o[7], battery o[8].
TNokiaPhoneStatus DecodePhoneStatus(std::span<const uint8_t> Message);

struct TNokiaNetwork {
    std::string NetworkCode;
    std::string NetworkStatus;
    std::string Lac;
    std::string CellId;
};
// Network information (0A / 71): octets 52 F0 10 at o[14..16] give the code "250 01".
TNokiaNetwork DecodeNetwork(std::span<const uint8_t> Message);

struct TNokiaIdentity {
    std::array<uint8_t, NokiaWire::IdentitySize> IdentityBytes{};
    std::array<uint8_t, NokiaWire::ChallengeSize> Challenge{};
    std::string Model;
    std::string ProductionCode;
    std::string HardwareVersion;
    std::string FirmwareVersion;
};
// Identity message (64): identity octets o[9..29], texts at o[25], o[31], o[39], o[44],
// challenge o[50..53].
TNokiaIdentity DecodeIdentity(std::span<const uint8_t> Message);

// The answer to the identity message: 00 01 00 12, the 16 authentication octets, the
// accessory name (20 octets) and zeros up to 45 octets.
TOctets IdentityReply(const TNokiaIdentity& Identity);

// A stored message (14 / 08) into Record, which keeps every field the message does not set.
void DecodeStoredMessage(std::span<const uint8_t> Message, TSmsMessage& Record);

// The delivery status text of a status report's status octet: 0x61 gives "Failed, SME busy".
std::string StatusReportText(uint8_t Status);
