#pragma once
#include <cstdint>

// Wire constants of GSM 03.40 (transfer units) and GSM 03.38 (coding schemes) that the codec uses.
namespace Gsm0340 {

// First octet of a transfer unit
inline constexpr uint8_t MtiMask = 0x03;          // TP-MTI: the message type
inline constexpr uint8_t MtiSubmit = 0x01;        // TP-MTI 01: SMS-SUBMIT
inline constexpr uint8_t MtiStatusReport = 0x02;  // TP-MTI 10: SMS-STATUS-REPORT (centre to phone)
inline constexpr uint8_t VpfMask = 0x18;          // TP-VPF: how the validity period is given
inline constexpr uint8_t VpfRelative = 0x10;      // TP-VPF 10: relative validity period present
inline constexpr uint8_t SrrRequested = 0x20;     // TP-SRR: status report requested
inline constexpr uint8_t UdhiPresent = 0x40;      // TP-UDHI: user data starts with a header

// Type-of-address octet
inline constexpr uint8_t TonInternational = 0x91; // international number, ISDN plan: "+" in front
inline constexpr uint8_t TonUnknown = 0x81;       // unknown type, ISDN plan: digits as dialled
inline constexpr uint8_t TonInternationalNoPlan = 0x11; // international, unknown plan: "+" too
inline constexpr uint8_t TonNone = 0x00;          // SMS-centre field without a number (01 00)

// Protocol identifier
inline constexpr uint8_t PidDefault = 0x00;       // plain short message

// Message reference of a submit
inline constexpr uint8_t MrByPhone = 0x00;        // 00: the phone assigns the reference

// Data coding scheme
inline constexpr uint8_t Dcs7Bit = 0x00;          // general group, default alphabet, no class
inline constexpr uint8_t DcsUcs2 = 0x08;          // general group, UCS2, no class
inline constexpr uint8_t Dcs8BitClassGroup = 0xF4; // data coding / class group, 8-bit data
inline constexpr uint8_t DcsClassGroup = 0xF0;    // data coding / class group; + class 1..3
inline constexpr uint8_t DcsUcs2Bit = 0x08;       // bit 3: UCS2 (as received units are read)
inline constexpr uint8_t DcsCompressed = 0x20;    // bit 5: compressed text

// Information element identifiers (first element of a user-data header)
inline constexpr uint8_t IeiConcatenation = 0x00; // concatenated message, 8-bit reference
inline constexpr uint8_t IeiPortAddressing = 0x05; // application port addressing, 16-bit ports
inline constexpr uint8_t IeiConcatenation16 = 0x08; // concatenated message, 16-bit reference
inline constexpr uint8_t IeiConcatenationOctets = 3;   // reference, count, sequence number
inline constexpr uint8_t IeiConcatenation16Octets = 4; // reference (two octets), count, sequence

// Relative validity period (minutes to octet)
inline constexpr int VpFiveMinutesMax = 720;      // up to 12 h: (octet + 1) * 5 minutes
inline constexpr int VpHalfHoursMax = 1440;       // up to 24 h: 12 h + (octet - 143) * 30 min
inline constexpr int VpDaysMax = 43200;           // up to 30 days: (octet - 166) days
inline constexpr int VpWeeksMax = 635040;         // up to 63 weeks: (octet - 192) weeks
inline constexpr uint8_t VpBeyondWeeks = 0xA9;    // longer than 63 weeks: sent as 0xA9

// Time stamp of a delivered unit
inline constexpr int TimeStampOctets = 7;         // six date/time octets and the zone octet
inline constexpr uint8_t TzNegative = 0x08;       // zone octet bit 3: behind GMT

// TP-Status of a status report (9.2.3.15): bits 6 and 5 give the class of the outcome
inline constexpr uint8_t StatusClassMask = 0x60;
inline constexpr uint8_t StatusCompleted = 0x00;  // 0x00..0x1F: the transaction completed
inline constexpr uint8_t StatusTrying = 0x20;     // 0x20..0x3F: temporary error, the centre still tries
inline constexpr uint8_t StatusPermanent = 0x40;  // 0x40..0x5F: permanent error, the centre stopped
inline constexpr uint8_t StatusGaveUp = 0x60;     // 0x60..0x7F: temporary error, the centre stopped
inline constexpr uint8_t StatusReservedFrom = 0x80; // 0x80..0xFF reserved: read as service rejected (0x63)
inline constexpr uint8_t StatusServiceRejected = 0x63;

} // namespace Gsm0340
