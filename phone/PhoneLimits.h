#pragma once
#include "phone/nokia/NokiaLimits.h"

// Time limits of the AT command engine. The program runs with these defaults; tests pass
// short ones.
struct TAtLimits {
    int LockWaitMs = 20000;  // waiting for ExchangeLock before an exchange gives up (Timeout)
    int ReplyWaitMs = 100;   // one wait for a reply byte
    int ReplyMaxWaits = 50;  // empty waits in a row before the phone counts as silent (about 5 s)
    int PromptWaitMs = 100;  // one wait for the submit prompt ">"
    int PromptMaxReads = 21; // tries for ">" (a wait before the first counts as one): 20 waits, about 2 s
    int IdleStepMs = 200;    // the AT phone's worker only watches for a lost port, in steps of this
    int HangLimit = 5;       // unanswered exchanges in a row before the port is opened again; 0: never
    int SimReadyMs = 30000;  // after the PIN, how long "+CPIN?" is asked until the SIM is ready
    int SimPollMs = 1000;    // between two of those questions
};

// Pauses of SendSms after each part of a concatenated text.
struct TSendLimits {
    int NokiaPartPauseMs = 400;
    int SiemensPartPauseMs = 800;
};

// Every time limit of one phone, per protocol.
struct TPhoneLimits {
    int PortRetryMs = 5000; // a lost or missing port is opened again after this
    TAtLimits At;
    TNokiaLimits Nokia;
    TSendLimits Send;
};
