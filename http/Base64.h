#pragma once
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet) in whole groups of four: "YWJj" gives "abc". Decoding
// stops at the first character outside the alphabet, "=" included, keeping the bytes done:
// "YWI=" gives "ab". A trailing partial group is ignored, so "YW" gives nothing.
std::string DecodeBase64(std::string_view Text);
