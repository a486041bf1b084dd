#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "phone/PhoneResult.h"
#include "sms/QueueParts.h"

// A queued text as TPhone::SendPlanned takes it.
struct TPlannedText {
    std::string Number; // digits with an optional leading "+"
    TQueuePlan Plan;
    uint8_t Reference = 0;     // the concatenation reference of every part
    bool Report = false;       // every part asks for a status report
    std::vector<bool> Skipped; // by part (from 0): already submitted, not sent again
};

// Told about each part SendPlanned sends: Writing before it is written (false stops the send
// there, Stopped), Written after, with the result, the phone's reply and the message
// reference the phone gave the part (status reports name it).
struct TPartObserver {
    std::function<bool(int PartNo)> Writing;
    std::function<void(int PartNo, TPhoneResult Result, const std::string& Reply, std::optional<int> PhoneRef)> Written;
};
