#pragma once
#include <string>

// Event kinds: they decide colours and whether an event reaches the event log.
enum : int {
    KindState = 1,          // server state at start-up, logged
    KindInfo = 11,          // start-up information, terminal only
    KindPhoneOk = 20,       // successful phone work
    KindAtPhoneProblem = 21,// problems polling a Siemens phone
    KindPhoneFailure = 22,    // sending refused or failed; Nokia polling problems
    KindRequest = 30,       // an HTTP request served, terminal only
    KindNotFound = 31,      // a requested file not found
    KindError = 100,        // errors
};

// The one way to report an event; callable from any thread, before or after the log exists.
// Text is in the program's 8-bit code page.
void ReportEvent(int Kind, const std::string& Text);
