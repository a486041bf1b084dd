/*
 * Shows the event log as an HTML table, one page of rows at a time. A request first has to pass
 * the administrator check; only then is the whole log file read and parsed, so the row and page
 * counts are those of that moment. The rows are used from the end of the list backwards, and the
 * page text is put together from three values: the line about the file, the paging links and the
 * table rows.
 */
#include "web/LogPage.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "events/LogRows.h"
#include "http/HttpConnection.h"
#include "http/HttpReply.h"
#include "http/HttpServer.h"
#include "text/Cp1251.h"
#include "text/HtmlEscape.h"
#include "web/DataFiles.h"
#include "web/Dispatchers.h"
#include "web/FillTemplate.h"
#include "web/SetupPage.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"

namespace {

// The page asked for: "page" as a whole number from 1 to Pages; anything else is 1.
int PageNumber(std::string_view Field, int Pages)
{
    int page = 1;
    const auto [end, error] = std::from_chars(Field.data(), Field.data() + Field.size(), page);
    // The end check refuses trailing characters: "2x" parses as 2 but stops before the "x", so it
    // gives page 1. With 3 pages, "4" gives page 1 too, not page 3.
    if (error != std::errc() || end != Field.data() + Field.size() || page < 1 || page > Pages)
        return 1;
    return page;
}

void AppendCell(std::string& Out, const std::string& Color, const std::string& Text)
{
    Out.append("<td style=\"color: #").append(Color).append("\">").append(Text).append("</td>");
}

void AppendRow(std::string& Out, const TLogRow& Row)
{
    Out.append("<tr>");
    AppendCell(Out, Row.Color, Row.Date);
    AppendCell(Out, Row.Color, Row.Time);
    AppendCell(Out, Row.Color, Cp1251ToUtf8(Row.Text));
    Out.append("</tr>\n");
}

std::string PageLink(int Page, std::string_view Caption)
{
    std::string link = "<a href=\"log.htm?mode=1&amp;page=";
    return link.append(std::to_string(Page)).append("\">").append(Caption).append("</a>");
}

// "Newer" and "Older" where there are such pages, around "Page 2 of 5".
std::string PagingLinks(int Page, int Pages)
{
    std::string links;
    if (Page > 1)
        links.append(PageLink(Page - 1, SiteTexts::LogNewer)).append(" ");
    links.append(SiteTexts::LogPage).append(std::to_string(Page)).append(SiteTexts::LogOf);
    links.append(std::to_string(Pages));
    if (Page < Pages)
        links.append(" ").append(PageLink(Page + 1, SiteTexts::LogOlder));
    return links;
}

std::string LogPage(const TSiteContext& Site, std::string_view PageField)
{
    const std::string fileName = Site.LogFileName();
    // Without a file to read the text is empty, and the page shows a count of 0 instead of
    // failing.
    const std::vector<TLogRow> rows = ParseLogRows(ReadWholeFile(fileName).value_or(""));
    const int count = static_cast<int>(rows.size());
    // Rounds up: 101 rows give (101 + 49) / 50 = 3 pages. An empty log still has one page, so the
    // page number has a valid range.
    const int pages = std::max(1, (count + LogPageRows - 1) / LogPageRows);
    const int page = PageNumber(PageField, pages);
    // With 120 rows, page 2 starts at 120 - 1 - 50 = 69 and runs down to 20; page 3 has only 19 to
    // 0. An empty log gives -1, and the loop below does not run.
    const int newest = count - 1 - (page - 1) * LogPageRows; // index of the page's first row
    std::string table;
    for (int i = newest; i >= 0 && i > newest - LogPageRows; --i)
        AppendRow(table, rows[static_cast<size_t>(i)]);
    const std::string about =
        HtmlEscape(Cp1251ToUtf8(fileName)) + ", " + std::to_string(count) + std::string(SiteTexts::LogRowsNewestFirst);
    return FillTemplate(Site, "log.htm", {about, PagingLinks(page, pages), table});
}

} // namespace

void HandleLog(const TSiteContext& Site, THttpConnection& Client)
{
    if (!SetupCredentialsMatch(Client.Request.GetHeader("authorization"), Site.AdminUser, Site.AdminPassword)) {
        Client.SendString(AuthChallengeHead(Client.Server.ServerName));
        return;
    }
    SendHtml(Client, LogPage(Site, Client.Request.GetField("page")));
}
