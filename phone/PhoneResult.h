#pragma once

// Results of the phone operations, shared by both phone families and handed up to the
// sending, polling and page code. The numbers show: the send page names one it does not
// expect ("error code 25").
enum class TPhoneResult : int {
    Ok = 0,               // done
    NoLink = 3,           // the phone did not answer, or no command of an operation was answered
    Timeout = 4,          // port failure, terminating worker, ExchangeLock not obtained, or no frame reply in time
    InvalidLocation = 8,  // frame read: the phone rejects the location
    EmptyLocation = 14,   // nothing stored at the location, or no stored message listed
    SubmitFailed = 19,    // the phone or the network refused the submit
    TooLong = 21,         // frame submit of over 160 characters without a user-data header; text of over 255 parts
    BadReply = 22,        // the stored-message list cannot be parsed
    Busy = 23,            // AT operation while a send holds the phone (Sending)
    PhoneError = 24,      // any other failure
    NotSupported = 25,    // the operation does not exist for this phone, or it has no family
    Stopped = 26,         // a planned send its sender stopped before a part (the queue lost its lease)
};

// "ok", "no link", ... for logs and tests.
const char* PhoneResultName(TPhoneResult Result);
