#include "api/ApiReply.h"

TApiReply JsonReply(THttpStatus Status, const nlohmann::json& Body)
{
    TApiReply reply;
    reply.Status = Status;
    // Texts were checked as UTF-8 where they came in; replace guards texts of other sources.
    reply.Body = Body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return reply;
}

TApiReply ErrorReply(THttpStatus Status, std::string_view Code, const std::string& Message, const std::string& Field)
{
    nlohmann::json error{{"code", Code}, {"message", Message}, {"field", nullptr}};
    if (!Field.empty())
        error["field"] = Field;
    return JsonReply(Status, {{"error", error}});
}
