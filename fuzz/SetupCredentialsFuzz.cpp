// Any bytes as the value of a setup request's Authorization header: a yes or a no, never a
// crash. The password is kept in the clear so each run stays cheap; a stored hash reaches
// crypt with the given password, which the password tests cover.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/SetupPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view header(reinterpret_cast<const char*>(Data), Size);
    const bool matches = SetupCredentialsMatch(header, "admin", "qom");
    // Only " Basic " (or any seven characters) before the base64 of "admin:qom" passes.
    if (matches && header.substr(7, 12) != "YWRtaW46cW9t")
        __builtin_trap();
    return 0;
}
