#pragma once
#include <string>

#include "phone/PhoneResult.h"

// What the queue makes of one submit's result: the message, or the route, is at fault.
enum class TSubmitVerdict {
    Submitted,
    LinkFailed,       // the phone did not answer or could not take it now: retry, against the route
    RefusedTemporary, // a refusal that may pass (network, SIM, memory): retry
    RefusedPermanent, // this message will never go: fail it
};

const char* SubmitVerdictName(TSubmitVerdict Verdict);

struct TSubmitJudgement {
    TSubmitVerdict Verdict = TSubmitVerdict::Submitted;
    std::string Error; // "+CMS ERROR 38: network out of order"; empty when submitted
};

// Judges Result and the phone's reply text (an AT refusal's +CMS ERROR number; a frame
// refusal carries none).
TSubmitJudgement JudgeSubmit(TPhoneResult Result, const std::string& Reply);

// The meaning of +CMS ERROR Code in words and whether it is permanent; codes the table lacks
// are "unknown error", temporary.
struct TCmsError {
    int Code = 0;
    const char* Meaning = "";
    bool Permanent = false;
};
TCmsError CmsError(int Code);
