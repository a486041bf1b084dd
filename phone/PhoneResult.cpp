#include "phone/PhoneResult.h"

const char* PhoneResultName(int Code)
{
    switch (Code) {
    case gsmOk: return "gsmOk";
    case gsmEmptyReply: return "gsmEmptyReply";
    case gsmErrorReply: return "gsmErrorReply";
    case gsmNoLink: return "gsmNoLink";
    case gsmTimeout: return "gsmTimeout";
    case gsmInvalidLocation: return "gsmInvalidLocation";
    case gsmEmptyLocation: return "gsmEmptyLocation";
    case gsmSubmitFailed: return "gsmSubmitFailed";
    case gsmTooLong: return "gsmTooLong";
    case gsmBadReply: return "gsmBadReply";
    case gsmBusy: return "gsmBusy";
    case gsmPhoneError: return "gsmPhoneError";
    case gsmNotSupported: return "gsmNotSupported";
    default: return "unknown";
    }
}
