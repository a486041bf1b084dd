#pragma once

// Result codes of the phone operations, shared by both phone families and handed up to the
// sending, polling, page and SNPP code.
enum : int {
    gsmOk = 0,               // done
    gsmEmptyReply = 1,       // AtCommand only: "OK" without any text
    gsmErrorReply = 2,       // AtCommand only: "ERROR", "+CME ERROR" or "+CMS ERROR"
    gsmNoLink = 3,           // the phone did not answer, or no command of an operation was answered
    gsmTimeout = 4,          // port failure, terminating worker, ExchangeLock not obtained, or no frame reply in time
    gsmInvalidLocation = 8,  // frame read: the phone rejects the location
    gsmEmptyLocation = 14,   // nothing stored at the location, or no stored message listed
    gsmSubmitFailed = 19,    // the phone or the network refused the submit
    gsmTooLong = 21,         // frame submit of more than 160 characters without a user-data header
    gsmBadReply = 22,        // the stored-message list cannot be parsed
    gsmBusy = 23,            // AT operation while a send holds the phone (Sending)
    gsmPhoneError = 24,      // any other failure
    gsmNotSupported = 25,    // the operation does not exist for this phone family
};

// "gsmOk", "gsmNoLink", ... for logs and tests; "unknown" for any other number.
const char* PhoneResultName(int Code);
