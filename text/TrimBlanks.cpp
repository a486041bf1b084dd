/*
 * Narrows the view to its outermost non-blank characters; the result still points into the
 * caller's text.
 */
#include "text/TrimBlanks.h"

namespace {

constexpr std::string_view Blanks = " \t";

} // namespace

std::string_view TrimBlanks(std::string_view Text)
{
    const size_t first = Text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return Text.substr(first, Text.find_last_not_of(Blanks) - first + 1);
}
