// Request parser and form-field decoder on arbitrary bytes: the input up to its first
// CR LF CR LF is the header block, the rest the body. Only "a value, never a crash", and a
// body planned by one rule only.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "http/Base64.h"
#include "http/HttpRequest.h"
#include "http/HttpWire.h"
#include "text/AsciiLower.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string input(reinterpret_cast<const char*>(Data), Size);
    const size_t end = input.find(HttpWire::HeaderEnd);
    const size_t headLength = end == std::string::npos ? input.size() : end + HttpWire::HeaderEnd.size();

    THttpRequest request;
    const TRequestPlan plan = ParseRequestHead(input.substr(0, headLength), request);
    assert(request.Header.size() == request.RawHeader.size());
    assert(plan.Answered || plan.Dispatch == THttpMethod::None);
    assert(request.Path.size() <= HttpWire::MaxTargetChars + HttpWire::RootPage.size());
    assert(AsciiLower(request.Path) == request.Path);
    if (plan.BodyLength) {
        assert(*plan.BodyLength >= 0 && *plan.BodyLength <= HttpWire::MaxBodyBytes);
        StoreRequestBody(plan, input.substr(headLength, static_cast<size_t>(*plan.BodyLength)), request);
    }
    for (const char* name : {"p1", "p2", "mode", ""}) {
        const std::string value = request.GetField(name);
        assert(value.size() <= request.FormData.size());
    }
    const std::string authorization = request.GetHeader("authorization");
    assert(DecodeBase64(authorization).size() <= authorization.size());

    // The same head under a JSON body rule: a JSON body within the limit or too large, never
    // a form body as well.
    THttpRequest api;
    const TRequestPlan json = ParseRequestHead(input.substr(0, headLength), api, TJsonBodyRule{"api/", 100});
    assert(!json.JsonLength || (*json.JsonLength <= 100 && !json.BodyLength && !api.BodyTooLarge));
    assert(!api.BodyTooLarge || !json.BodyLength);
    return 0;
}
