#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/FieldRefusal.h"
#include "platform/Result.h"
#include "store/MessageRecords.h"

// The body of POST /api/v1/messages: one message {"to", "text", "client_ref"?, "priority"?,
// "report"?, "valid_for"?} or {"messages": [...]} of 1 to MaxBatch of them. Unknown fields
// are ignored and named in the warnings.

inline constexpr size_t MaxBatch = 1000;
inline constexpr size_t MaxClientRefBytes = 100;

struct TSubmitWarning {
    std::string Field;   // "messages[3].colour"
    std::string Message; // "unknown field ignored"
};

struct TSubmitBatch {
    std::vector<TNewMessage> Messages;
    std::vector<TSubmitWarning> Warnings;
};

// The messages of Body, submitted under Token at NowMs (valid_for counts from it), or the
// first refusal: every message valid or none queued.
TResult<TSubmitBatch, TFieldRefusal> ReadSubmitRequest(const nlohmann::json& Body, const std::string& Token,
                                                       int64_t NowMs);
