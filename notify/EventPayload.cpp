/*
 * Turns stored events and messages into the JSON that is sent out. EventBody wraps one of two
 * message forms, chosen by the event's kind, in a common envelope and has JsonText serialise it.
 * Times go through MomentText, and absent optional values become null, so the keys are always
 * present.
 */
#include "notify/EventPayload.h"

#include "store/MomentText.h"

namespace {

nlohmann::json OptionalTime(const std::optional<int64_t>& EpochMs)
{
    return EpochMs ? nlohmann::json(MomentText(*EpochMs)) : nlohmann::json(nullptr);
}

nlohmann::json StatusJson(const TEventRecord& Event, const TStoredMessage& Message)
{
    // The state, route and error come from the event, not the message, which may have moved on
    // since the change.
    return {{"id", Message.Id},
            {"to", Message.Number},
            {"state", MessageStateName(Event.State)},
            {"previous", Event.Previous ? nlohmann::json(MessageStateName(*Event.Previous)) : nlohmann::json(nullptr)},
            {"route", Event.Route},
            {"error", Event.Error}};
}

} // namespace

nlohmann::json ReceivedMessageJson(const TMessageDetail& Detail)
{
    const TStoredMessage& m = Detail.Message;
    // Made an array explicitly, so a message without parts gives [] rather than null.
    nlohmann::json parts = nlohmann::json::array();
    for (const TReceivedPart& p : Detail.ReceivedParts)
        parts.push_back({{"part", p.Sequence},
                         {"of", p.Count},
                         {"reference", p.Reference ? nlohmann::json(*p.Reference) : nlohmann::json(nullptr)},
                         {"time", OptionalTime(p.CentreMs)}});
    return {{"id", m.Id},
            {"from", m.Number},
            {"text", m.Text},
            {"route", m.Route},
            {"time", MomentText(m.CentreMs.value_or(m.CreatedMs))},
            {"received", MomentText(m.CreatedMs)},
            {"complete", m.Complete},
            {"parts", parts}};
}

std::string EventBody(const TEventRecord& Event, const TMessageDetail& Message)
{
    // Every kind other than MessageReceived takes the status form.
    const nlohmann::json message = Event.Kind == TEventKind::MessageReceived ? ReceivedMessageJson(Message)
                                                                             : StatusJson(Event, Message.Message);
    return JsonText({{"event", EventKindName(Event.Kind)},
                     {"delivery", Event.Delivery},
                     {"time", MomentText(Event.CreatedMs)},
                     {"message", message}});
}

std::string JsonText(const nlohmann::json& Value)
{
    // -1 writes everything on one line and false keeps non-ASCII characters as UTF-8. The replace
    // handler matters because dump throws on invalid UTF-8 by default.
    return Value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
