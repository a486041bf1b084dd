#pragma once
#include <optional>
#include <string>
#include <string_view>

// The decoded credentials of an "Authorization" header value (as GetHeader gives it,
// " Basic YWRtaW46cW9t" gives "admin:qom"): the scheme must be "Basic" in any letter case,
// with any blanks or tabs around it and the token. Another scheme, or no token, gives none.
std::optional<std::string> BasicCredentials(std::string_view Authorization);
