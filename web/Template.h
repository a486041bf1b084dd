#pragma once
#include <string>
#include <string_view>

// The template Name ("sentok.htm"): the file of that name in DataPath (the data directory,
// ending with "/") when it can be read, otherwise the registered page of that name (in lower
// case), otherwise an empty HTML document.
std::string LoadTemplate(const std::string& DataPath, std::string_view Name);

// Page with its first "#includevar" replaced by Value; without one, Page unchanged.
std::string FillFirstPlaceholder(std::string_view Value, std::string Page);
