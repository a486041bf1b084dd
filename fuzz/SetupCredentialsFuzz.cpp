// Any bytes as the value of a setup request's Authorization header: a yes or a no, never a
// crash. The password is kept in the clear so each run stays cheap; a stored hash reaches
// crypt with the given password, which the password tests cover.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/AsciiLower.h"
#include "web/SetupPage.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view SkipBlanks(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    return Text;
}

// The scheme word "Basic" in any case between blanks, then the base64 of "admin:qom".
bool NamesTheAdministrator(std::string_view Header)
{
    Header = SkipBlanks(Header);
    if (Header.size() < 6 || AsciiLower(Header.substr(0, 5)) != "basic" || !IsBlank(Header[5]))
        return false;
    return SkipBlanks(Header.substr(5)).starts_with("YWRtaW46cW9t");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view header(reinterpret_cast<const char*>(Data), Size);
    const bool matches = SetupCredentialsMatch(header, "admin", "qom");
    if (matches && !NamesTheAdministrator(header))
        __builtin_trap();
    return 0;
}
