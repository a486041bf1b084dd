#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/MessageState.h"

// The events the store keeps for each message, oldest first, until they are delivered.
enum class TEventKind {
    MessageStatus,   // an outgoing message took a state
    MessageReceived, // a received message was recorded, whole or incomplete
};

// "message.status", "message.received": the names the store keeps and webhooks carry.
const char* EventKindName(TEventKind Kind);
std::optional<TEventKind> EventKindFromName(std::string_view Name);

struct TEventRecord {
    int64_t Id = 0;
    std::string Delivery; // unique id of the event's delivery, 32 hex digits
    TEventKind Kind = TEventKind::MessageStatus;
    int64_t MessageId = 0;
    TMessageState State = TMessageState::Queued;
    std::optional<TMessageState> Previous; // none for the state a message was made in
    int Route = 0;
    std::string Error; // the message's last error as it took State
    int64_t CreatedMs = 0;
    int Attempts = 0; // deliveries tried so far
};

// How a delivery of an event ended: delivered, or to be tried again at RetryAtMs, or given up.
struct TDeliveryEnd {
    int64_t EventId = 0;
    bool Delivered = false;
    bool GiveUp = false;
    int64_t NowMs = 0;
    int64_t RetryAtMs = 0;
    std::string Error;
};
