/*
 * Keeps the site's pages in a fixed array: registering fills the first slot without a name, and a
 * lookup compares names exactly.
 */
#include "web/PageRegistry.h"

#include "resources/HtmlResources.h"
#include "web/SiteTexts.h"

void TPageRegistry::RegisterPage(std::string_view Name, TPageHandler Handler)
{
    for (TWebPage& page : Pages) {
        if (page.Name.empty()) {
            page.Name = std::string(Name) + std::string(SiteTexts::PageSuffix);
            page.Text = HtmlResource(Name);
            page.Handler = std::move(Handler);
            return;
        }
    }
}

const TWebPage* TPageRegistry::Find(std::string_view FileName) const
{
    // Free slots are passed over, so an empty FileName finds nothing.
    for (const TWebPage& page : Pages)
        if (!page.Name.empty() && page.Name == FileName)
            return &page;
    return nullptr;
}
