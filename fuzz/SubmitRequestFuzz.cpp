// An API submit body of arbitrary bytes: refused as no JSON, or read into messages or one
// refusal naming a field; every message taken is one the send page would take, its text at
// most 255 parts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "api/SubmitRequest.h"
#include "sms/QueueParts.h"
#include "sms/SendInput.h"
#include "text/Cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const nlohmann::json body = nlohmann::json::parse(Data, Data + Size, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        return 0;
    const TResult<TSubmitBatch, TFieldRefusal> read = ReadSubmitRequest(body, "fuzz", 0);
    if (!read) {
        Require(!read.Error().Field.empty() && !read.Error().Message.empty(), "a refusal names its field and reason");
        return 0;
    }
    const TSubmitBatch& batch = read.Value();
    Require(!batch.Messages.empty() && batch.Messages.size() <= MaxBatch, "batch size");
    for (const TNewMessage& m : batch.Messages) {
        Require(static_cast<bool>(CheckSendInput(m.Number, m.Text)), "a message the send page refuses");
        Require(PlanQueueParts(Utf8ToWide(m.Text)).has_value(), "a text over 255 parts");
        Require(m.ClientRef.size() <= MaxClientRefBytes, "client reference length");
    }
    return 0;
}
