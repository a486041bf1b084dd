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

// "before" as a positive id; anything else starts from the newest.
int64_t BeforeId(std::string_view Field)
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

std::string PageLink(const TMessageQuery& Query, int64_t Before, std::string_view Caption)
{
    std::string link = "<a href=\"messages.htm?mode=1&amp;state=" + LinkValue(Query.State) +
                       "&amp;number=" + LinkValue(Query.Number);
    if (Before > 0)
        link += "&amp;before=" + std::to_string(Before);
    return link.append("\">").append(Caption).append("</a>");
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

// "Newest" back to the first page when this is not it, "Older" when there is more.
std::string PagingLinks(const TMessageQuery& Query, size_t Shown, bool More, int64_t OldestShown)
{
    std::string links;
    if (Query.BeforeId > 0)
        links.append(PageLink(Query, 0, SiteTexts::MessagesNewest)).append(" ");
    links.append(std::to_string(Shown)).append(SiteTexts::MessagesShown);
    if (More)
        links.append(" ").append(PageLink(Query, OldestShown, SiteTexts::LogOlder));
    return links;
}

} // namespace

std::string MessagesPage(const TSiteContext& Site, const TMessageLister& List, const TMessageQuery& Query)
{
    TMessageQuery asked = Query;
    asked.Limit = MessagesPageRows + 1; // one more tells whether there is an older page
    std::vector<TListedMessage> found = List(asked);
    const bool more = found.size() > static_cast<size_t>(MessagesPageRows);
    if (more)
        found.resize(MessagesPageRows);
    std::string table;
    for (const TListedMessage& m : found)
        AppendRow(table, m);
    const int64_t oldest = found.empty() ? 0 : found.back().Id;
    return FillTemplate(Site, "messages.htm",
                        {HtmlEscape(Query.State), HtmlEscape(Query.Number), PagingLinks(Query, found.size(), more, oldest),
                         table});
}

void HandleMessages(const TSiteContext& Site, THttpConnection& Client)
{
    if (!CredentialsAccepted(Site, Client)) {
        Client.SendString(AuthChallengeHead(Client.Server.ServerName));
        return;
    }
    const THttpRequest& request = Client.Request;
    const TMessageQuery query{request.GetField("state"), request.GetField("number"), MessagesPageRows,
                              BeforeId(request.GetField("before"))};
    SendHtml(Client, MessagesPage(Site, Site.ListMessages, query));
}
