#pragma once
#include <optional>
#include <string>

#include "phone/PlannedText.h"
#include "phone/SubmitVerdict.h"
#include "routing/RouteSend.h"
#include "store/MessageRecords.h"

class TMessageStore;
class TPhone;
struct TRoute;

// A claimed message with the parts its send goes out as.
struct TClaimedSend {
    TMessageDetail Claimed;
    std::optional<TPlannedText> Planned; // none: more than 255 parts
    int Opened = 0; // the part recorded as writing with the claim, which the send does not record again
};

// Plans Claimed's parts for Phone: keeps its reference (or takes the phone's next one) and
// skips the parts recorded as submitted.
TClaimedSend PlanClaimed(const TMessageDetail& Claimed, TPhone& Phone);

// The writing record of the first part Send will hand to the phone, for the claim's own
// transaction to write, and Send.Opened set to it: none when there is nothing to send or a
// part's outcome is unknown (the send marks the message resumed before it writes a part).
std::optional<TPartRecord> OpenFirstPart(TClaimedSend& Send, int RouteNo);

// One claimed message and where it is to go.
struct TQueuedSendJob {
    TMessageStore& Store;
    const std::string& Claimer;
    TRoute& Route;
    int RouteNo = 0;
    const TClaimedSend& Send;
    const TSendObserver& RouteBusy;
};

// Where a queued send stands; it moves only forwards.
enum class TQueuedSendState {
    Planned,   // claimed, nothing handed to the phone yet
    Sending,   // parts going to the phone, each recorded as writing before it goes
    Judged,    // the attempt's outcome is known (the last part answered, a part failed, a text too long): to be ended
    LeaseLost, // another dispatcher holds the message now: nothing more is recorded or sent
};

struct TQueuedSendResult {
    TQueuedSendState State = TQueuedSendState::Planned;
    TSubmitJudgement Judgement;
    int Parts = 0;
    std::optional<TPartRecord> LastPart; // the last part's answer, for the attempt's end to record
    int Unwritten = 0; // the opened part, when the send never handed it to the phone
};

// Sends what the claimed message still lacks through the route's one send step: marks it
// resumed when a part's outcome is unknown, and records every part as writing before it goes
// (but the opened one, recorded with the claim) and submitted or refused after; the answer to
// the attempt's last part is left in LastPart, for the caller to record as it ends the
// attempt. Ends Judged (Judgement says how) or LeaseLost, which stops the send before its
// next part. Reports the send as the send page does.
TQueuedSendResult SendQueued(const TQueuedSendJob& Job);
