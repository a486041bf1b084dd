/*
 * Maps event kinds to names and back, both directions sharing one spelling.
 */
#include "store/EventRecords.h"

const char* EventKindName(TEventKind Kind)
{
    switch (Kind) {
    case TEventKind::MessageStatus: return "message.status";
    case TEventKind::MessageReceived: return "message.received";
    }
    return "?";
}

std::optional<TEventKind> EventKindFromName(std::string_view Name)
{
    // A kind missing from this list is never found by name.
    for (const TEventKind kind : {TEventKind::MessageStatus, TEventKind::MessageReceived})
        if (Name == EventKindName(kind))
            return kind;
    return std::nullopt;
}
