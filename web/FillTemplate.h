#pragma once
#include <string>
#include <string_view>
#include <vector>

struct TSiteContext;

// The template Name of the site (LoadTemplate) with its placeholders filled in order with Values, as
// FillFirstPlaceholder does one by one, except that each value goes where the template itself had a
// placeholder: a value that carries "#includevar" (a phone's reply, a setting) is never
// filled into, so the values after it keep their places. Values beyond the template's
// placeholders are dropped; placeholders beyond the values stay.
std::string FillTemplate(const TSiteContext& Site, std::string_view Name, const std::vector<std::string>& Values);
