#pragma once
#include <optional>
#include <span>
#include <string_view>

// Where a message stands. Outgoing messages move
//   queued -> sending -> sent -> delivered | undelivered,
//   queued | sending -> failed, queued -> cancelled | expired,
//   sending -> queued (a retry, or a lease that ran out);
// a received message is received and stays so.
enum class TMessageState {
    Queued,
    Sending,
    Sent,
    Delivered,
    Undelivered,
    Failed,
    Cancelled,
    Expired,
    Received,
};

// "queued", "sending", ...: the words the store keeps and the command line shows.
const char* MessageStateName(TMessageState State);
std::optional<TMessageState> MessageStateFromName(std::string_view Name);
// Every state, in the order of the enumeration.
std::span<const TMessageState> EveryMessageState();

// May a message in From be put in To?
bool MessageStateMayBecome(TMessageState From, TMessageState To);

// What became of one part of an outgoing message on its phone.
enum class TPartState {
    Writing,   // handed to the phone, its reply not yet read: the outcome is unknown
    Submitted, // the phone took it
    Refused,   // the phone refused it
};

const char* PartStateName(TPartState State);
std::optional<TPartState> PartStateFromName(std::string_view Name);

// What the status reports of a submitted part said; a part without one awaits its first.
enum class TPartDelivery {
    Pending,     // a temporary error: the centre still tries
    Delivered,
    Undelivered, // a permanent error, or the centre gave up
};

// "pending", "delivered", "undelivered".
const char* PartDeliveryName(TPartDelivery Delivery);
std::optional<TPartDelivery> PartDeliveryFromName(std::string_view Name);
