#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "api/FieldRefusal.h"
#include "platform/Result.h"
#include "store/MessageRecords.h"

inline constexpr int DefaultListLimit = 50;
inline constexpr int MaxListLimit = 1000;

// The query of GET /api/v1/messages, each field read through Field (empty when absent):
// state (a state's name), to (a number), since (ApiTime), limit (1 to MaxListLimit), after
// (the cursor a page gave: ids below it). Outgoing messages only.
TResult<TMessageFilter, TFieldRefusal> ReadListQuery(const std::function<std::string(std::string_view)>& Field);

// The query of GET /api/v1/inbox: since, limit and after as above. Received messages only.
TResult<TMessageFilter, TFieldRefusal> ReadInboxQuery(const std::function<std::string(std::string_view)>& Field);
