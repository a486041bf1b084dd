/*
 * Lowers by byte range, so the locale has no say, unlike with tolower.
 */
#include "text/AsciiLower.h"

std::string AsciiLower(std::string_view Text)
{
    std::string lower(Text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}
