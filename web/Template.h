#pragma once
#include <string>
#include <string_view>

struct TSiteContext;

// The template Name ("sentok.htm"): the file of that name in the site's data directory when it
// can be read, otherwise the site's registered page of that name (in lower case), otherwise an
// empty HTML document.
std::string LoadTemplate(const TSiteContext& Site, std::string_view Name);

// Page with its first "#includevar" replaced by Value; without one, Page unchanged.
std::string FillFirstPlaceholder(std::string_view Value, std::string Page);
