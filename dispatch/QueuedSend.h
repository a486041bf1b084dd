#pragma once
#include <optional>
#include <string>

#include "phone/SubmitVerdict.h"
#include "routing/RouteSend.h"
#include "store/MessageRecords.h"

class TMessageStore;
struct TRoute;

// One claimed message and where it is to go.
struct TQueuedSendJob {
    TMessageStore& Store;
    const std::string& Claimer;
    TRoute& Route;
    int RouteNo = 0;
    const TMessageDetail& Claimed;
    const TSendObserver& RouteBusy;
};

struct TQueuedSendResult {
    TSubmitJudgement Judgement;
    int Parts = 0;
    bool LeaseLost = false; // another dispatcher holds the message now: leave it alone
    std::optional<TPartRecord> LastPart; // the last part's answer, for the attempt's end to record
};

// Sends what the claimed message still lacks through the route's one send step: plans its
// parts, keeps its reference (or takes the phone's next one), skips the parts recorded as
// submitted, marks it resumed when a part's outcome is unknown, and records every part as
// writing before it goes and submitted or refused after; the answer to the attempt's last
// part is left in LastPart, for the caller to record as it ends the attempt. Reports the send
// as the send page does.
TQueuedSendResult SendQueued(const TQueuedSendJob& Job);
