#include "web/MessagesPage.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "http/HttpConnection.h"
#include "http/HttpReply.h"
#include "http/HttpServer.h"
#include "text/HtmlEscape.h"
#include "web/AdminLogin.h"
#include "web/Dispatchers.h"
#include "web/FillTemplate.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"

namespace {

// "before" or "after" as a positive id; anything else is no cursor (0).
int64_t CursorId(std::string_view Field)
{
    int64_t id = 0;
    const auto [end, error] = std::from_chars(Field.data(), Field.data() + Field.size(), id);
    if (error != std::errc() || end != Field.data() + Field.size() || id < 1)
        return 0;
    return id;
}

// A query field's value in a link: everything but letters and digits as %XX.
std::string LinkValue(std::string_view Value)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : Value) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            out += static_cast<char>(c);
        else
            out.append(1, '%').append(1, Hex[c >> 4]).append(1, Hex[c & 15]);
    }
    return out;
}

// A link to the page of Query's filter whose cursor is Cursor ("before" or "after") at Id;
// without a cursor, the newest page.
std::string PageLink(const TMessageQuery& Query, std::string_view Cursor, int64_t Id, std::string_view Caption)
{
    std::string link = "<a href=\"messages.htm?mode=1&amp;state=" + LinkValue(Query.State) +
                       "&amp;number=" + LinkValue(Query.Number);
    if (!Cursor.empty())
        link.append("&amp;").append(Cursor).append("=").append(std::to_string(Id));
    return link.append("\">").append(Caption).append("</a>");
}

// Does List find a message of Query's filter older (below) or newer (above) than Id?
bool AnyBeyond(const TMessageLister& List, const TMessageQuery& Query, int64_t Id, bool Newer)
{
    return !List({Query.State, Query.Number, 1, Newer ? 0 : Id, Newer ? Id : 0}).empty();
}

void AppendCell(std::string& Out, const std::string& Html) { Out.append("<td>").append(Html).append("</td>"); }

void AppendRow(std::string& Out, const TListedMessage& M)
{
    Out.append("<tr>");
    AppendCell(Out, std::to_string(M.Id) + (M.Outgoing ? " out" : " in"));
    AppendCell(Out, HtmlEscape(M.Number));
    AppendCell(Out, HtmlEscape(M.Text));
    AppendCell(Out, HtmlEscape(M.State));
    AppendCell(Out, M.Route > 0 ? std::to_string(M.Route) : std::string("-"));
    AppendCell(Out, std::to_string(M.Parts));
    AppendCell(Out, M.Created);
    AppendCell(Out, M.Updated);
    AppendCell(Out, HtmlEscape(M.LastError));
    AppendCell(Out, M.CentreTime.empty() ? std::string("-") : M.CentreTime);
    Out.append("</tr>\n");
}

// "Newest" back to the first page when this is not it, "Newer" and "Older" to the pages on
// either side when there are messages there.
std::string PagingLinks(const TMessageLister& List, const TMessageQuery& Query,
                        const std::vector<TListedMessage>& Shown)
{
    const bool newer = !Shown.empty() && AnyBeyond(List, Query, Shown.front().Id, true);
    const bool older = !Shown.empty() && AnyBeyond(List, Query, Shown.back().Id, false);
    std::string links;
    if (newer || Query.BeforeId > 0 || Query.AfterId > 0)
        links.append(PageLink(Query, "", 0, SiteTexts::MessagesNewest)).append(" ");
    if (newer)
        links.append(PageLink(Query, "after", Shown.front().Id, SiteTexts::LogNewer)).append(" ");
    links.append(std::to_string(Shown.size())).append(SiteTexts::MessagesShown);
    if (older)
        links.append(" ").append(PageLink(Query, "before", Shown.back().Id, SiteTexts::LogOlder));
    return links;
}

} // namespace

std::string MessagesPage(const TSiteContext& Site, const TMessageLister& List, const TMessageQuery& Query)
{
    TMessageQuery asked = Query;
    asked.Limit = MessagesPageRows;
    const std::vector<TListedMessage> found = List(asked);
    std::string table;
    for (const TListedMessage& m : found)
        AppendRow(table, m);
    return FillTemplate(Site, "messages.htm",
                        {HtmlEscape(Query.State), HtmlEscape(Query.Number), PagingLinks(List, Query, found), table});
}

void HandleMessages(const TSiteContext& Site, THttpConnection& Client)
{
    if (!CredentialsAccepted(Site, Client)) {
        Client.SendString(AuthChallengeHead(Client.Server.ServerName));
        return;
    }
    const THttpRequest& request = Client.Request;
    const TMessageQuery query{request.GetField("state"), request.GetField("number"), MessagesPageRows,
                              CursorId(request.GetField("before")), CursorId(request.GetField("after"))};
    SendHtml(Client, MessagesPage(Site, Site.ListMessages, query));
}
