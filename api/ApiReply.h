#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "http/HttpStatus.h"
#include "http/HttpWire.h"

// What a call answers: a status, a body of ContentType and extra header lines.
struct TApiReply {
    THttpStatus Status = THttpStatus::Ok;
    std::string Body;
    std::string ContentType = std::string(HttpWire::JsonType);
    std::string ExtraLines; // whole header lines, each ending with CR LF
};

// Body as JSON under Status.
TApiReply JsonReply(THttpStatus Status, const nlohmann::json& Body);

// {"error": {"code", "message", "field"}}; field is null when the error names none.
TApiReply ErrorReply(THttpStatus Status, std::string_view Code, const std::string& Message, const std::string& Field = "");
