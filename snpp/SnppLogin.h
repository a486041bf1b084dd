#pragma once
#include <string_view>

#include "auth/Password.h"

// LOGI's argument is "<login ID> <password>", split at the first space (no space: an empty
// password). True when the login ID equals the administrator's and the password is the one
// AdminPassword holds (its hash, or the text itself in an older file), case counting. The
// comparisons take the same time wherever the texts differ, so timing tells a client nothing
// of the secrets.
bool SnppLoginMatches(std::string_view LoginText, std::string_view AdminUser, std::string_view AdminPassword);
