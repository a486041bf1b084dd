#pragma once
#include <string>
#include <string_view>
#include <vector>

// Every maximal run of digits of List is one prefix; Number is covered when it begins with
// a prefix, or with "+" and a prefix: "7902 7910" covers "+79101234567", not "27902...".
bool PrefixListCovers(std::string_view List, std::string_view Number);

// The prefixes of List: "7902, 7910" gives "7902" and "7910".
std::vector<std::string> PrefixRuns(std::string_view List);
