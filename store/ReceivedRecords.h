#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "store/MessageState.h"

// One unit a route's phone received: a message of its own (no Reference, Count 1), or one
// part of a concatenated message. Text is UTF-8; times are epoch milliseconds (UTC).
struct TReceivedPart {
    std::string Sender;
    std::string Text;
    int Route = 0;
    std::optional<int64_t> CentreMs; // the centre's time stamp, when it read
    std::optional<int> Reference;    // concatenated: its reference
    int Count = 1;
    int Sequence = 1;
    int64_t ReceivedMs = 0; // when the gateway saved it
};

// What recording a received part did.
enum class TPartArrival {
    Duplicate,     // the same part was recorded before: nothing kept
    Waiting,       // kept; its message waits for more parts
    Completes,     // kept; its message is whole and recorded
    StartsAnother, // kept as the first of a new message; the waiting parts of the same
                   // reference, which already held this part number, became an incomplete message
};

const char* PartArrivalName(TPartArrival Arrival);
