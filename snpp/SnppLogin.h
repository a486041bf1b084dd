#pragma once
#include <string_view>

// LOGI's argument is "<login ID> <password>", split at the first space (no space: an empty
// password). True when both equal the administrator's, case counting. The comparison takes
// the same time wherever the texts differ, so timing tells a client nothing of the secrets.
bool SnppLoginMatches(std::string_view LoginText, std::string_view AdminUser, std::string_view AdminPassword);

// Equality whose running time depends only on the length of Given.
bool ConstantTimeEquals(std::string_view Given, std::string_view Secret);
