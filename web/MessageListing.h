#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A message as the messages page shows it.
struct TListedMessage {
    int64_t Id = 0;
    bool Outgoing = true;
    std::string Number; // outgoing: the destination; received: the sender
    std::string Text;   // UTF-8
    std::string State;  // "queued", "sent", "received", ...
    int Route = 0;      // 0: none yet
    int Parts = 0;
    std::string Created; // UTC, "2024-05-01 12:00:00Z"
    std::string Updated; // the last change, the same way
    std::string LastError;
    std::string CentreTime; // received: the centre's time stamp, the same way; empty when none
};

// Which messages the page asks for, newest first.
struct TMessageQuery {
    std::string State;  // empty: every state
    std::string Number; // exact; empty: every number
    int Limit = 0;
    int64_t BeforeId = 0; // 0: from the newest
    int64_t AfterId = 0;  // not 0: the page just newer than this id
};

// The messages a query finds; throws std::runtime_error with the reason when it cannot.
using TMessageLister = std::function<std::vector<TListedMessage>(const TMessageQuery& Query)>;
