#pragma once
#include <string_view>

// Whether a request that changes something comes from this gateway's own pages: its
// "Origin", or without one its "Referer", must name the authority the request was sent to
// (its "Host"), letter case aside. A request that carries neither passes, as non-browser
// clients send none; one that names another site, or "null", does not.
bool FromOwnOrigin(std::string_view Origin, std::string_view Referer, std::string_view Host);
