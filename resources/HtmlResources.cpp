/*
 * Copies the first page whose name matches exactly; a text without NUL is taken whole, since find
 * then gives npos.
 */
#include "resources/HtmlResources.h"

std::string HtmlResource(std::string_view Name)
{
    for (const THtmlResource& page : HtmlResourceTable())
        if (page.Name == Name)
            return std::string(page.Text.substr(0, page.Text.find('\0')));
    return {};
}
