#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sms/StatusReport.h"

// Message records of the phone driver. 8-bit texts are Windows-1251, message texts are wide.

// How the user data of a message is coded (the data coding scheme, reduced to what we use).
enum class TSmsCoding : int32_t {
    Data8Bit = 0,    // one octet per character
    Default7Bit = 1, // GSM default alphabet, 7 bits per character
    Ucs2 = 2,        // two octets per character, high octet first
};

constexpr const char* SmsCodingName(TSmsCoding Coding)
{
    switch (Coding) {
    case TSmsCoding::Data8Bit: return "8-bit";
    case TSmsCoding::Default7Bit: return "7-bit";
    case TSmsCoding::Ucs2: return "UCS2";
    }
    return "?";
}

// What the user-data header of a message holds, told by its first element identifier.
enum class TUdhKind : int32_t {
    None = 0,           // no header
    Concatenation = 1,  // first element 00: part of a concatenated text
    PortAddressing = 5, // first element 05: application port addressing
    Other = 6,          // any other first element
};

constexpr const char* UdhKindName(TUdhKind Kind)
{
    switch (Kind) {
    case TUdhKind::None: return "none";
    case TUdhKind::Concatenation: return "concatenation";
    case TUdhKind::PortAddressing: return "port addressing";
    case TUdhKind::Other: return "other";
    }
    return "?";
}

// What a stored message is; for sending, StatusReport asks for a status report.
enum class TSmsKind : int32_t {
    Submitted = 0,
    Received = 1,
    StatusReport = 2,
    Other = 3,
};

constexpr const char* SmsKindName(TSmsKind Kind)
{
    switch (Kind) {
    case TSmsKind::Submitted: return "submitted";
    case TSmsKind::Received: return "received";
    case TSmsKind::StatusReport: return "status report";
    case TSmsKind::Other: return "other";
    }
    return "?";
}

// The one message record for sending and receiving.
struct TSmsMessage {
    std::string Time;              // centre time stamp "12.03.2003 14:05:09"
    std::string TimeZone;          // zone of Time in whole hours, "-3" when negative
    std::string DischargeTime;     // status reports: discharge time, same form
    std::string DischargeTimeZone; // status reports: its zone
    int32_t DataLength = 0;        // Nokia receive of 8-bit data: the user-data length octet
    int32_t Validity = 0;          // sending: validity period in minutes
    TUdhKind UdhKind = TUdhKind::None;
    std::array<uint8_t, 256> Udh{}; // user-data header: its length octet, then that many octets
    std::string ResultText;         // sending: the phone's reply (reference, error or "No link")
    std::u16string Text;            // message text; status reports: the delivery status text
    std::string SmscNumber;  // received: the SMS centre that delivered it
    std::string Sender;      // received: originating number
    std::string Destination; // sending: destination number
    int32_t ReplyByte6 = 0;  // Nokia read reply octet 6, kept only
    int32_t ReplyByte5 = 0;  // Nokia read reply octet 5, kept only
    TSmsKind Kind = TSmsKind::Submitted;
    uint8_t Unread = 0;       // Nokia read reply: 1 when unread
    int32_t MessageClass = 0; // 0 none, 1 to 3 the message class
    TSmsCoding Coding = TSmsCoding::Data8Bit;
    uint8_t Compressed = 0; // sets the compression bit of the coding scheme (Nokia submit only)
    int32_t Location = 0;   // storage index of a received message in the phone
    // Sending 7-bit: the text as default-alphabet codes (sms/GsmAlphabet), sent in place of Text.
    std::optional<std::vector<uint8_t>> Septets;
    int32_t SubmitReference = -1; // sending: the message reference the phone gave the submit; -1 none
    // Received StatusReport: its fields, absent when the unit is cut short or malformed.
    std::optional<TStatusReport> Report;
    // Received StatusReport: the unit also reads as an SMS-DELIVER, as every listed unit was
    // read before reports were told apart, so it keeps its received-message file.
    bool ReadsAsDelivery = true;
    std::string UnitHex; // AT read: the unit as listed
};

// A send request handed to SendSms.
struct TOutgoingText {
    std::string Number;  // destination, digits with an optional leading "+"
    std::u16string Text; // message text
    std::string Result;  // per-part result text built by SendSms
    int32_t Parts = 0;   // number of parts the text was split into
};
