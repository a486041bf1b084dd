#pragma once
#include <string_view>

// Every maximal run of digits of List is one prefix; Number is covered when it begins with
// a prefix, or with "+" and a prefix: "7902 7910" covers "+79101234567", not "27902...".
bool PrefixListCovers(std::string_view List, std::string_view Number);
