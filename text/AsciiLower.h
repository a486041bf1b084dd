#pragma once
#include <string>
#include <string_view>

// A-Z to a-z; every other byte unchanged.
std::string AsciiLower(std::string_view Text);
