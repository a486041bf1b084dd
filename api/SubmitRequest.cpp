/*
 * Turns the JSON body of a submission into messages ready to queue, or into the first refusal
 * found; nothing is stored here. ReadSubmitRequest tells a single message from a list and gives
 * each message its own TFieldCheck, which holds the path prefix and the refusal. ReadMessage and
 * ReadOptional go on filling fields after a refusal, so their result counts only once
 * Check.Refusal has been found empty. One refused message drops the whole batch.
 */
#include "api/SubmitRequest.h"

#include <array>
#include <limits>
#include <optional>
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

// A refusal of the field Name of the message at Prefix ("messages[3]." or "").
struct TFieldCheck {
    std::string Prefix;
    std::optional<TFieldRefusal> Refusal;

    // Keeps the first refusal, so the field reported follows the order of the checks: to, text,
    // client_ref, priority, report, valid_for. With both Name and Prefix empty the field is empty
    // too: the length wraps round and substr clamps it.
    void Refuse(std::string_view Name, std::string Message)
    {
        // The message itself: "messages[3]".
        std::string field = Name.empty() ? Prefix.substr(0, Prefix.size() - 1) : Prefix + std::string(Name);
        if (!Refusal)
            Refusal = TFieldRefusal{std::move(field), std::move(Message)};
    }
};

// SendRefusal takes a number and a text together, so the number is fixed here, as ReadMessage
// fixes the text when it checks the number. An empty result means no refusal.
std::string TextRefusal(const std::string& Text)
{
    const std::string refusal = SendRefusal("1", Text);
    if (!refusal.empty())
        return refusal;
    if (!PlanQueueParts(Utf8ToWide(Text)))
        return "Message text needs more than " + std::to_string(QueueParts::MaxParts) + " parts";
    return "";
}

// An absent field leaves the default of TNewMessage. A field given as null is not absent: it fails
// the type test and is refused.
void ReadOptional(const json& Item, TFieldCheck& Check, TNewMessage& Message, int64_t NowMs)
{
    if (const auto ref = Item.find("client_ref"); ref != Item.end()) {
        // The type test must come first, since get_ref throws on a value that is not a string.
        if (!ref->is_string() || ref->get_ref<const std::string&>().empty() ||
            ref->get_ref<const std::string&>().size() > MaxClientRefBytes)
            Check.Refuse("client_ref", "must be a text of 1 to " + std::to_string(MaxClientRefBytes) + " bytes");
        else
            Message.ClientRef = ref->get<std::string>();
    }
    if (const auto priority = Item.find("priority"); priority != Item.end()) {
        // The range is tested before narrowing to int, so 3000000000 is refused and not wrapped.
        // 1.0 is refused as well, being a float in JSON terms.
        if (!priority->is_number_integer() || *priority < std::numeric_limits<int>::min() ||
            *priority > std::numeric_limits<int>::max())
            Check.Refuse("priority", "must be an integer");
        else
            Message.Priority = priority->get<int>();
    }
    if (const auto report = Item.find("report"); report != Item.end()) {
        if (!report->is_boolean())
            Check.Refuse("report", "must be true or false");
        else
            Message.Report = report->get<bool>();
    }
    if (const auto validFor = Item.find("valid_for"); validFor != Item.end()) {
        // Seconds become an absolute time: valid_for 60 at NowMs 1000 gives ValidUntilMs 61000.
        if (!validFor->is_number_integer() || *validFor < 1 || *validFor > MaxValidForSeconds)
            Check.Refuse("valid_for", "must be a number of seconds from 1 to " + std::to_string(MaxValidForSeconds));
        else
            Message.ValidUntilMs = NowMs + validFor->get<int64_t>() * 1000;
    }
}

// One message at Prefix; its unknown fields go to Warnings.
TNewMessage ReadMessage(const json& Item, TFieldCheck& Check, std::vector<TSubmitWarning>& Warnings,
                        const std::string& Token, int64_t NowMs)
{
    TNewMessage message;
    message.Token = Token;
    // Returns early with just the token filled in, as there are no fields to look up.
    if (!Item.is_object()) {
        Check.Refuse("", "must be an object");
        return message;
    }
    const auto to = Item.find("to");
    if (to == Item.end() || !to->is_string()) {
        Check.Refuse("to", "must be a text");
    } else {
        // The trimmed number is both checked and kept, whereas the text below is kept as sent,
        // outer spaces included.
        message.Number = Trimmed(to->get<std::string>());
        if (const std::string refusal = SendRefusal(message.Number, "x"); !refusal.empty())
            Check.Refuse("to", refusal);
    }
    const auto text = Item.find("text");
    if (text == Item.end() || !text->is_string()) {
        Check.Refuse("text", "must be a text");
    } else {
        message.Text = text->get<std::string>();
        if (const std::string refusal = TextRefusal(message.Text); !refusal.empty())
            Check.Refuse("text", refusal);
    }
    ReadOptional(Item, Check, message, NowMs);
    for (const auto& [name, value] : Item.items())
        if (!Known(name))
            Warnings.push_back({Check.Prefix + name, "unknown field ignored"});
    return message;
}

} // namespace

std::variant<TSubmitBatch, TFieldRefusal> ReadSubmitRequest(const json& Body, const std::string& Token, int64_t NowMs)
{
    TSubmitBatch batch;
    const auto list = Body.find("messages");
    // A body that is not an object also has no "messages", so it comes this way and ReadMessage
    // refuses it.
    if (list == Body.end()) {
        TFieldCheck check;
        batch.Messages.push_back(ReadMessage(Body, check, batch.Warnings, Token, NowMs));
        if (check.Refusal)
            return *check.Refusal;
        return batch;
    }
    if (!list->is_array() || list->empty() || list->size() > MaxBatch)
        return TFieldRefusal{"messages", "must be a list of 1 to " + std::to_string(MaxBatch) + " messages"};
    // Beside a list, a top-level "priority" is no default for the messages: it is ignored with a
    // warning.
    for (const auto& [name, value] : Body.items())
        if (name != "messages")
            batch.Warnings.push_back({name, "unknown field ignored"});
    for (size_t i = 0; i < list->size(); ++i) {
        // Positions count from 0, so a refusal in the third message names messages[2].
        TFieldCheck check{"messages[" + std::to_string(i) + "].", std::nullopt};
        batch.Messages.push_back(ReadMessage((*list)[i], check, batch.Warnings, Token, NowMs));
        if (check.Refusal)
            return *check.Refusal;
    }
    return batch;
}
