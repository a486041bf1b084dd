/*
 * Gives message states, part states and part deliveries their names, finds them by name, and rules
 * which message state may follow which. Each enumeration has one switch that spells its names, and
 * the lookups run an array of the values through that switch, so a spelling is written once. An
 * unknown name gives nullopt, not a default.
 */
#include "store/MessageState.h"

#include <array>

namespace {

// Kept by hand beside the enumeration: a state left out would still have a name but could not be
// parsed or listed. EveryMessageState promises this order.
constexpr std::array AllMessageStates{
    TMessageState::Queued,    TMessageState::Sending, TMessageState::Sent,
    TMessageState::Delivered, TMessageState::Undelivered, TMessageState::Failed,
    TMessageState::Cancelled, TMessageState::Expired,  TMessageState::Received,
};

constexpr std::array AllPartStates{TPartState::Writing, TPartState::Submitted, TPartState::Refused};

constexpr std::array AllPartDeliveries{TPartDelivery::Pending, TPartDelivery::Delivered, TPartDelivery::Undelivered};

// Matching is exact, case included: "sent" is found, "Sent" is not.
template <typename T, size_t N>
std::optional<T> FromName(const std::array<T, N>& All, const char* (*NameOf)(T), std::string_view Name)
{
    for (const T value : All)
        if (Name == NameOf(value))
            return value;
    return std::nullopt;
}

} // namespace

const char* MessageStateName(TMessageState State)
{
    switch (State) {
    case TMessageState::Queued: return "queued";
    case TMessageState::Sending: return "sending";
    case TMessageState::Sent: return "sent";
    case TMessageState::Delivered: return "delivered";
    case TMessageState::Undelivered: return "undelivered";
    case TMessageState::Failed: return "failed";
    case TMessageState::Cancelled: return "cancelled";
    case TMessageState::Expired: return "expired";
    case TMessageState::Received: return "received";
    }
    return "?";
}

std::optional<TMessageState> MessageStateFromName(std::string_view Name)
{
    return FromName(AllMessageStates, MessageStateName, Name);
}

// The span stays valid for the whole program, since the array it views has static storage.
std::span<const TMessageState> EveryMessageState() { return AllMessageStates; }

// Staying put is not a move: From equal to To gives false for every state.
bool MessageStateMayBecome(TMessageState From, TMessageState To)
{
    using S = TMessageState;
    switch (From) {
    case S::Queued:
        return To == S::Sending || To == S::Failed || To == S::Cancelled || To == S::Expired;
    case S::Sending:
        return To == S::Sent || To == S::Failed || To == S::Queued;
    case S::Sent:
        return To == S::Delivered || To == S::Undelivered;
    // Final states: nothing may follow them.
    case S::Delivered:
    case S::Undelivered:
    case S::Failed:
    case S::Cancelled:
    case S::Expired:
    case S::Received:
        return false;
    }
    return false;
}

const char* PartStateName(TPartState State)
{
    switch (State) {
    case TPartState::Writing: return "writing";
    case TPartState::Submitted: return "submitted";
    case TPartState::Refused: return "refused";
    }
    return "?";
}

std::optional<TPartState> PartStateFromName(std::string_view Name)
{
    return FromName(AllPartStates, PartStateName, Name);
}

const char* PartDeliveryName(TPartDelivery Delivery)
{
    switch (Delivery) {
    case TPartDelivery::Pending: return "pending";
    case TPartDelivery::Delivered: return "delivered";
    case TPartDelivery::Undelivered: return "undelivered";
    }
    return "?";
}

std::optional<TPartDelivery> PartDeliveryFromName(std::string_view Name)
{
    return FromName(AllPartDeliveries, PartDeliveryName, Name);
}
