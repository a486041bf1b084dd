/*
 * Builds the escaped copy in one pass, so an ampersand it has just written is not escaped again.
 */
#include "text/HtmlEscape.h"

std::string HtmlEscape(std::string_view Text)
{
    std::string escaped;
    // A lower bound; each reference makes the result longer.
    escaped.reserve(Text.size());
    for (const char c : Text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
