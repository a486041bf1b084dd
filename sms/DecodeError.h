#pragma once

// Why a transfer unit, or the hex text a phone lists it in, does not decode: the field that
// would not read and what was wrong with it.

// The fields of the units the codec reads (GSM 03.40 9.2.2), in the order they stand.
enum class TPduField {
    HexText,           // the unit as a phone lists it, two hex digits an octet
    SmscAddress,       // the SMS-centre field: its length octet, then that many octets
    FirstOctet,        // the message type and flags
    MessageReference,  // TP-MR of a status report
    OriginatorAddress, // TP-OA of a delivery: its length in digits, type octet, digit octets
    RecipientAddress,  // TP-RA of a status report, the same form
    ProtocolId,        // TP-PID
    CodingScheme,      // TP-DCS
    CentreTime,        // TP-SCTS: six date and time octets and the zone octet
    DischargeTime,     // TP-DT of a status report, the same form
    Status,            // TP-ST of a status report
    UserDataLength,    // TP-UDL
    UserDataHeader,    // its length octet, then that many octets
    UserData,          // as many septets or octets as TP-UDL counts
};
const char* PduFieldName(TPduField Field);

enum class TDecodeFault {
    OddLength,   // hex text of an odd number of digits
    BadHexDigit, // a character of the hex text that is not a hex digit
    TooShort,    // the unit ends before the field does
    WrongType,   // the first octet gives another message type
};
const char* DecodeFaultName(TDecodeFault Fault);

struct TDecodeError {
    TPduField Field;
    TDecodeFault Fault;

    bool operator==(const TDecodeError&) const = default;
};
