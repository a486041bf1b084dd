/*
 * Finds a page template by name and fills its placeholders one at a time.
 */
#include "web/Template.h"

#include "http/HttpRequest.h"
#include "web/DataFiles.h"
#include "web/PageRegistry.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"
#include "text/AsciiLower.h"

std::string LoadTemplate(const TSiteContext& Site, std::string_view Name)
{
    // A file that is found but cannot be read falls through to the registered page as well.
    if (const auto file = FindDataFile(Site.DataPath, Name))
        if (auto content = ReadWholeFile(file->FileName))
            return std::move(*content);
    if (const TWebPage* page = Site.Pages->Find(AsciiLower(Name)))
        return page->Text;
    return std::string(SiteTexts::DocumentStart) + std::string(SiteTexts::DocumentEnd);
}

std::string FillFirstPlaceholder(std::string_view Value, std::string Page)
{
    const size_t at = Page.find(SiteTexts::Placeholder);
    // The search starts at the beginning on each call, so a placeholder inside Value would be the
    // next one filled.
    if (at != std::string::npos)
        Page.replace(at, SiteTexts::Placeholder.size(), Value);
    return Page;
}
