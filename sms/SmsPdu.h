#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "sms/DecodeError.h"
#include "sms/SmsMessage.h"

// SMS transfer units (SMS-SUBMIT out, SMS-DELIVER in) and their field codecs. Pure functions:
// every length a unit claims is checked against the octets actually there.

// --- Numbers (semi-octet addresses) ---

// Appends the type-of-address octet and the digits of Number to Out; returns the digit count.
// "+12345678901" appends 91 21 43 65 87 09 F1 and returns 11; "" appends nothing, returns 0.
int EncodeNumber(std::string_view Number, std::vector<uint8_t>& Out);

// Octets of an address counting its type octet, from its length in digits: 11 digits give 7.
int AddressOctets(int Digits);

// A number field whose length octet counts octets (type included): 04 81 21 43 F5 gives "12345".
// Digit octets beyond Field are not read.
std::string DecodeNumber(std::span<const uint8_t> Field);

// An originating or destination address, whose length octet counts digits:
// 05 81 21 43 F5 gives "12345". Digit octets beyond Field are not read.
std::string DecodeAddress(std::span<const uint8_t> Field);

// --- Time stamps ---

// 30 30 21 41 50 90 gives "12.03.2003 14:05:09".
std::string DecodeTimeStamp(std::span<const uint8_t, 6> Octets);

// Zone octet in quarters of an hour: 0x21 gives "3", 0x29 gives "-3".
std::string DecodeTimeZone(uint8_t Octet);

// --- Alphabets ---

// Default-alphabet code of an 8-bit character; 63 ("?") when the alphabet lacks it.
uint8_t GsmCharCode(char Character);

// The ASCII characters the default alphabet carries as themselves, in code order of ASCII;
// the others arrive as "?".
std::string AsciiInDefaultAlphabet();

// Septet fill bits after a user-data header of HeaderOctets octets (1 for the 6-octet one).
int SeptetFillBits(int HeaderOctets);

// Packs Text as default-alphabet septets after Fill zero bits: "hello" gives E8 32 9B FD 06.
std::vector<uint8_t> Pack7Bit(std::string_view Text, int Fill);
// Packs default-alphabet codes after Fill zero bits.
std::vector<uint8_t> PackSeptets(std::span<const uint8_t> Codes, int Fill);

// Count septets after Fill bits, as 8-bit text; stops early where Octets run out.
std::string Unpack7Bit(std::span<const uint8_t> Octets, int Fill, int Count);

// Two octets per character, high octet first.
std::vector<uint8_t> EncodeUcs2(std::u16string_view Text);

// Octets.size() / 2 characters, high octet first.
std::u16string DecodeUcs2(std::span<const uint8_t> Octets);

// --- Message fields shared by the AT and frame protocols ---

// Relative validity-period octet: 1440 minutes give 167, 720 give 143, 60 give 11.
uint8_t ValidityCode(int32_t Minutes);

// Data coding scheme of a message to send: Coding, then MessageClass 1..3 as F0 + class.
// The compression bit is left to the caller that applies it.
uint8_t DataCodingScheme(const TSmsMessage& Message);

// How a received data coding scheme codes its text: F4..F7 and FC..FF 8-bit, else bit 3 UCS2,
// else 7-bit (so 04 is read as 7-bit).
TSmsCoding CodingFromDcs(uint8_t Dcs);

// User data of a message to send: the header when UdhKind is not None, then the text (its
// Septets when it has them).
struct TUserData {
    std::vector<uint8_t> Octets;
    int Length = 0; // the user-data length field: septets for 7-bit, octets otherwise
};
TUserData EncodeUserData(const TSmsMessage& Message);

// Message with the user data of length Udl (as the unit gives it) read from Data: Udh and
// UdhKind when HasHeader (else UdhKind None), then Text in Coding. Refused when Data is shorter
// than the header claims (UserDataHeader) or than Udl (UserData).
TResult<TSmsMessage, TDecodeError> DecodeUserData(std::span<const uint8_t> Data, int Udl, TSmsCoding Coding,
                                                  bool HasHeader, TSmsMessage Message);

// --- Whole transfer units ---

struct TSubmitPdu {
    std::vector<uint8_t> Octets; // the whole unit, SMS-centre field first
    int SmscOctets = 0;          // octets of the SMS-centre field, its length octet included
};

// How an empty centre is written: the old phone family's field 01 00 (a type octet alone), or
// the zero-length field 00 that every GSM 07.05 modem reads as "the SIM's own centre".
enum class TEmptySmsc { TypeOctet, ZeroLength };
const char* EmptySmscName(TEmptySmsc Form);

// SMS-SUBMIT of Message through centre Smsc (empty: the phone's own, written as Empty says).
// The AT submit announces Octets.size() - SmscOctets.
TSubmitPdu BuildSubmitPdu(const TSmsMessage& Message, std::string_view Smsc,
                          TEmptySmsc Empty = TEmptySmsc::TypeOctet);

// Message with the fields of the SMS-DELIVER Pdu (the message type is not checked) read into
// it: SmscNumber, Sender, Coding, Time, TimeZone, UdhKind, Udh and Text; its other fields as
// they came. Refused, naming the field, when a field runs past Pdu.
TResult<TSmsMessage, TDecodeError> ParseDeliverPdu(std::span<const uint8_t> Pdu, TSmsMessage Message);

// --- Hexadecimal text, as an AT phone lists and takes units ---

// Two upper-case digits per octet, no separators.
std::string OctetsToHex(std::span<const uint8_t> Octets);

// Octets of hex text (either case); refused for an odd length or a pair that is not hex.
TResult<std::vector<uint8_t>, TDecodeError> HexToOctets(std::string_view Hex);

// The message of a listed unit's hex text (HexToOctets, then ParseDeliverPdu); refused when
// the text is not hex or the unit is malformed.
TResult<TSmsMessage, TDecodeError> DecodeHexPdu(std::string_view Hex);
