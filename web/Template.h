#pragma once
#include <string>
#include <string_view>

// The template Name ("sentok.htm"): the data directory's file of that name when it can be
// read, otherwise the registered page of that name (in lower case), otherwise an empty
// HTML document.
std::string LoadTemplate(std::string_view Name);

// Page with its first "#includevar" replaced by Value; without one, Page unchanged.
std::string FillFirstPlaceholder(std::string_view Value, std::string Page);
