#include "api/MessageCalls.h"

#include "api/ApiContext.h"
#include "api/ApiTexts.h"
#include "api/ListQuery.h"
#include "api/MessageJson.h"
#include "api/SubmitRequest.h"
#include "http/HttpRequest.h"
#include "notify/EventPayload.h"
#include "platform/Clock.h"
#include "store/MessageStore.h"

namespace {

using nlohmann::json;

TApiReply Refused(const TFieldRefusal& Refusal)
{
    // The field appears twice, at the start of the message for people and on its own for programs.
    return ErrorReply(THttpStatus::UnprocessableContent, ApiTexts::InvalidField, Refusal.Field + " " + Refusal.Message,
                      Refusal.Field);
}

TApiReply NoSuchMessage(int64_t Id)
{
    return ErrorReply(THttpStatus::NotFound, ApiTexts::NotFound, "no message " + std::to_string(Id));
}

// The body as a JSON object, or the reply that refuses it.
TResult<json, TApiReply> JsonObjectBody(const THttpRequest& Http)
{
    if (Http.BodyTooLarge)
        return ErrorReply(THttpStatus::ContentTooLarge, ApiTexts::TooLarge, "the body is larger than ApiMaxBody");
    json body = json::parse(Http.Body, nullptr, false);
    if (body.is_discarded())
        return ErrorReply(THttpStatus::BadRequest, ApiTexts::Malformed, "the body is no JSON (Content-Type: application/json)");
    if (!body.is_object())
        return ErrorReply(THttpStatus::BadRequest, ApiTexts::Malformed, "the body must be a JSON object");
    return body;
}

json WarningsJson(const std::vector<TSubmitWarning>& Warnings)
{
    // Starts as an array so that no warnings show as [] and not as null.
    json list = json::array();
    for (const TSubmitWarning& w : Warnings)
        list.push_back({{"field", w.Field}, {"message", w.Message}});
    return list;
}

} // namespace

TApiReply SubmitMessages(const TApiRequest& Request)
{
    const TResult<json, TApiReply> body = JsonObjectBody(Request.Http);
    if (!body)
        return body.Error();
    const int64_t now = NowMs();
    const TResult<TSubmitBatch, TFieldRefusal> read = ReadSubmitRequest(body.Value(), Request.Token, now);
    if (!read)
        return Refused(read.Error());
    const TSubmitBatch& batch = read.Value();
    const std::vector<TSubmitted> submitted = Request.Api.Store->Submit(batch.Messages, now);
    Request.Api.Queued();
    json messages = json::array();
    for (size_t i = 0; i < submitted.size(); ++i) {
        const std::string& ref = batch.Messages[i].ClientRef;
        messages.push_back({{"id", submitted[i].Id},
                            {"state", MessageStateName(submitted[i].State)},
                            {"client_ref", ref.empty() ? json(nullptr) : json(ref)},
                            {"existing", submitted[i].Existing}});
    }
    return JsonReply(THttpStatus::Accepted, {{"messages", messages}, {"warnings", WarningsJson(batch.Warnings)}});
}

TApiReply GetMessage(const TApiRequest& Request)
{
    const std::optional<TMessageDetail> found = Request.Api.Store->Find(Request.Id);
    // A received message is answered as not found here, since this call shows outgoing ones only.
    if (!found || !found->Message.Outgoing)
        return NoSuchMessage(Request.Id);
    return JsonReply(THttpStatus::Ok, MessageDetailJson(*found));
}

// A page of the messages the query read by ReadQuery picks, each as Show makes it.
template <typename TReadQuery, typename TShow>
TApiReply ListPage(const TApiRequest& Request, TReadQuery ReadQuery, TShow Show)
{
    const TResult<TMessageFilter, TFieldRefusal> read =
        ReadQuery([&](std::string_view Name) { return Request.Http.GetField(Name); });
    if (!read)
        return Refused(read.Error());
    const TMessageFilter& filter = read.Value();
    const std::vector<TStoredMessage> page = Request.Api.Store->List(filter);
    json messages = json::array();
    for (const TStoredMessage& message : page)
        messages.push_back(Show(message));
    // A full page may have more behind it.
    const bool full = static_cast<int>(page.size()) == filter.Limit;
    return JsonReply(THttpStatus::Ok, {{"messages", messages},
                                       {"next", full ? json(std::to_string(page.back().Id)) : json(nullptr)}});
}

TApiReply ListMessages(const TApiRequest& Request)
{
    return ListPage(Request, ReadListQuery, MessageSummaryJson);
}

TApiReply ListInbox(const TApiRequest& Request)
{
    return ListPage(Request, ReadInboxQuery, [&](const TStoredMessage& Message) {
        // Each listed message is looked up again for its details. One that has vanished since the
        // list was read is still shown, from the listed record with empty details.
        const std::optional<TMessageDetail> detail = Request.Api.Store->Find(Message.Id);
        return ReceivedMessageJson(detail ? *detail : TMessageDetail{Message, {}, {}, {}});
    });
}

TApiReply CancelMessage(const TApiRequest& Request)
{
    const TCancelOutcome outcome = Request.Api.Store->Cancel(Request.Id, NowMs());
    switch (outcome) {
    case TCancelOutcome::NotFound:
        return NoSuchMessage(Request.Id);
    case TCancelOutcome::NotQueued: {
        // The outcome does not carry the state, so the message is read again to name it; "gone"
        // covers a message that disappeared between the two calls.
        const std::optional<TMessageDetail> found = Request.Api.Store->Find(Request.Id);
        const std::string state = found ? MessageStateName(found->Message.State) : "gone";
        return ErrorReply(THttpStatus::Conflict, ApiTexts::Conflict, "message " + std::to_string(Request.Id) + " is " + state +
                                                                         ": only a queued message can be cancelled");
    }
    case TCancelOutcome::Cancelled:
        break;
    }
    // Reads the message afresh, so that the reply shows it as it stands after the cancelling.
    return GetMessage(Request);
}
