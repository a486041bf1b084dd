#include "sms/DecodeError.h"

const char* PduFieldName(TPduField Field)
{
    switch (Field) {
    case TPduField::HexText: return "hex text";
    case TPduField::SmscAddress: return "SMS-centre address";
    case TPduField::FirstOctet: return "first octet";
    case TPduField::MessageReference: return "message reference";
    case TPduField::OriginatorAddress: return "originating address";
    case TPduField::RecipientAddress: return "recipient address";
    case TPduField::ProtocolId: return "protocol identifier";
    case TPduField::CodingScheme: return "data coding scheme";
    case TPduField::CentreTime: return "centre time stamp";
    case TPduField::DischargeTime: return "discharge time";
    case TPduField::Status: return "status";
    case TPduField::UserDataLength: return "user-data length";
    case TPduField::UserDataHeader: return "user-data header";
    case TPduField::UserData: return "user data";
    }
    return "?";
}

const char* DecodeFaultName(TDecodeFault Fault)
{
    switch (Fault) {
    case TDecodeFault::OddLength: return "odd number of hex digits";
    case TDecodeFault::BadHexDigit: return "not a hex digit";
    case TDecodeFault::TooShort: return "cut short";
    case TDecodeFault::WrongType: return "another message type";
    }
    return "?";
}
