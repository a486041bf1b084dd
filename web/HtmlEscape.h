#pragma once
#include <string>
#include <string_view>

// Text made safe for HTML content and quoted attributes: & < > " ' become entities;
// every other byte is unchanged.
std::string HtmlEscape(std::string_view Text);
