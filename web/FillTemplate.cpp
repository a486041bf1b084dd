/*
 * Fills a loaded template in a single pass from left to right, replacing placeholders in place.
 */
#include "web/FillTemplate.h"

#include "web/SiteTexts.h"
#include "web/Template.h"

std::string FillTemplate(const TSiteContext& Site, std::string_view Name, const std::vector<std::string>& Values)
{
    std::string page = LoadTemplate(Site, Name);
    size_t from = 0; // the filled part of page ends here
    for (const std::string& value : Values) {
        const size_t at = page.find(SiteTexts::Placeholder, from);
        if (at == std::string::npos)
            break;
        page.replace(at, SiteTexts::Placeholder.size(), value);
        // Resumes behind the inserted text; an empty value leaves from where the placeholder
        // began.
        from = at + value.size();
    }
    return page;
}
