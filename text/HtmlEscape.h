#pragma once
#include <string>
#include <string_view>

// & < > " as character references: "<b>" -> "&lt;b&gt;".
std::string HtmlEscape(std::string_view Text);
