#include "phone/PhoneResult.h"

const char* PhoneResultName(TPhoneResult Result)
{
    switch (Result) {
    case TPhoneResult::Ok: return "ok";
    case TPhoneResult::NoLink: return "no link";
    case TPhoneResult::Timeout: return "timeout";
    case TPhoneResult::InvalidLocation: return "invalid location";
    case TPhoneResult::EmptyLocation: return "empty location";
    case TPhoneResult::SubmitFailed: return "submit failed";
    case TPhoneResult::TooLong: return "too long";
    case TPhoneResult::BadReply: return "bad reply";
    case TPhoneResult::Busy: return "busy";
    case TPhoneResult::PhoneError: return "phone error";
    case TPhoneResult::NotSupported: return "not supported";
    case TPhoneResult::Stopped: return "stopped";
    }
    return "?";
}
