#pragma once
#include <string_view>

// Text without the blanks and tabs at its ends: " a b\t" gives "a b".
std::string_view TrimBlanks(std::string_view Text);
