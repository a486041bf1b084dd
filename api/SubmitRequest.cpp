#include "api/SubmitRequest.h"

#include <array>
#include <limits>
#include <string_view>

#include "sms/QueueParts.h"
#include "sms/SendInput.h"
#include "text/Cp1251.h"

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 6> MessageFields{"to", "text", "client_ref", "priority", "report", "valid_for"};
// 365 days are 31,536,000 seconds, so the later multiplication by 1000 stays far inside int64_t.
constexpr int64_t MaxValidForSeconds = 365LL * 24 * 3600;

bool Known(std::string_view Name)
{
    for (const std::string_view field : MessageFields)
        if (Name == field)
            return true;
    return false;
}

// The refusal of the field Name of the message at Prefix ("messages[3]." or ""); the message
// itself ("messages[3]") when Name is empty.
TFieldRefusal Refusal(const std::string& Prefix, std::string_view Name, std::string Message)
{
    std::string field = Name.empty() ? Prefix.substr(0, Prefix.size() - 1) : Prefix + std::string(Name);
    return TFieldRefusal{std::move(field), std::move(Message)};
}

TResult<void, std::string> CheckText(const std::string& Text)
{
    QARN_TRY(CheckSendInput("1", Text));
    if (!PlanQueueParts(Utf8ToWide(Text)))
        return "Message text needs more than " + std::to_string(QueueParts::MaxParts) + " parts";
    return {};
}

// Message with the optional fields of Item read into it; the first that does not read refused.
TResult<TNewMessage, TFieldRefusal> ReadOptional(const json& Item, const std::string& Prefix, TNewMessage Message,
                                                 int64_t NowMs)
{
    if (const auto ref = Item.find("client_ref"); ref != Item.end()) {
        if (!ref->is_string() || ref->get_ref<const std::string&>().empty() ||
            ref->get_ref<const std::string&>().size() > MaxClientRefBytes)
            return Refusal(Prefix, "client_ref", "must be a text of 1 to " + std::to_string(MaxClientRefBytes) + " bytes");
        Message.ClientRef = ref->get<std::string>();
    }
    if (const auto priority = Item.find("priority"); priority != Item.end()) {
        if (!priority->is_number_integer() || *priority < std::numeric_limits<int>::min() ||
            *priority > std::numeric_limits<int>::max())
            return Refusal(Prefix, "priority", "must be an integer");
        Message.Priority = priority->get<int>();
    }
    if (const auto report = Item.find("report"); report != Item.end()) {
        if (!report->is_boolean())
            return Refusal(Prefix, "report", "must be true or false");
        Message.Report = report->get<bool>();
    }
    if (const auto validFor = Item.find("valid_for"); validFor != Item.end()) {
        if (!validFor->is_number_integer() || *validFor < 1 || *validFor > MaxValidForSeconds)
            return Refusal(Prefix, "valid_for",
                           "must be a number of seconds from 1 to " + std::to_string(MaxValidForSeconds));
        Message.ValidUntilMs = NowMs + validFor->get<int64_t>() * 1000;
    }
    return Message;
}

// One message at Prefix, or the first refusal of its fields; its unknown fields go to Warnings.
TResult<TNewMessage, TFieldRefusal> ReadMessage(const json& Item, const std::string& Prefix,
                                                std::vector<TSubmitWarning>& Warnings, const std::string& Token,
                                                int64_t NowMs)
{
    TNewMessage message;
    message.Token = Token;
    if (!Item.is_object())
        return Refusal(Prefix, "", "must be an object");
    const auto to = Item.find("to");
    if (to == Item.end() || !to->is_string())
        return Refusal(Prefix, "to", "must be a text");
    message.Number = Trimmed(to->get<std::string>());
    if (const TResult<void, std::string> checked = CheckSendInput(message.Number, "x"); !checked)
        return Refusal(Prefix, "to", checked.Error());
    const auto text = Item.find("text");
    if (text == Item.end() || !text->is_string())
        return Refusal(Prefix, "text", "must be a text");
    message.Text = text->get<std::string>();
    if (const TResult<void, std::string> checked = CheckText(message.Text); !checked)
        return Refusal(Prefix, "text", checked.Error());
    for (const auto& [name, value] : Item.items())
        if (!Known(name))
            Warnings.push_back({Prefix + name, "unknown field ignored"});
    return ReadOptional(Item, Prefix, std::move(message), NowMs);
}

} // namespace

TResult<TSubmitBatch, TFieldRefusal> ReadSubmitRequest(const json& Body, const std::string& Token, int64_t NowMs)
{
    TSubmitBatch batch;
    const auto list = Body.find("messages");
    if (list == Body.end()) {
        TResult<TNewMessage, TFieldRefusal> message = ReadMessage(Body, "", batch.Warnings, Token, NowMs);
        if (!message)
            return message.Error();
        batch.Messages.push_back(std::move(message).Value());
        return batch;
    }
    if (!list->is_array() || list->empty() || list->size() > MaxBatch)
        return TFieldRefusal{"messages", "must be a list of 1 to " + std::to_string(MaxBatch) + " messages"};
    for (const auto& [name, value] : Body.items())
        if (name != "messages")
            batch.Warnings.push_back({name, "unknown field ignored"});
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string prefix = "messages[" + std::to_string(i) + "].";
        TResult<TNewMessage, TFieldRefusal> message = ReadMessage((*list)[i], prefix, batch.Warnings, Token, NowMs);
        if (!message)
            return message.Error();
        batch.Messages.push_back(std::move(message).Value());
    }
    return batch;
}
