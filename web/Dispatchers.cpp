#include "web/Dispatchers.h"

#include <exception>
#include <string>

#include "events/ReportEvent.h"
#include "http/HttpReply.h"
#include "http/HttpConnection.h"
#include "http/HttpRequest.h"
#include "http/HttpServer.h"
#include "web/DataFiles.h"
#include "events/LogFormat.h"
#include "events/TrafficCounter.h"
#include "web/PageRegistry.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"
#include "text/HtmlEscape.h"

namespace {

// The requested path as the site's events and its not-found page name it: "docs\page.txt".
std::string ShownPath(const THttpConnection& Client) { return BackslashPath(Client.Request.Path); }

// "127.0.0.1 - send.htm OK"
void ReportServed(const THttpConnection& Client, const std::string& Detail)
{
    ReportEvent(KindRequest, Client.Request.PeerAddress + " - " + ShownPath(Client) + Detail + " OK");
}

// "Error (reason) process HTTP request POST,send.htm,p1=1,Ok  0"
void ReportFailed(const THttpConnection& Client, const std::string& Reason, const std::string& FormData)
{
    ReportEvent(KindError, "Error (" + Reason + ") process HTTP request " + Client.Request.Method + "," + ShownPath(Client) + "," +
                               FormData + "," + Client.Request.StatusText + "  " + std::to_string(Client.Request.StatusCode));
}

std::optional<TDataFile> SiteFile(const TSiteContext& Site, const THttpConnection& Client)
{
    return FindDataFile(Site.DataPath, Client.Request.Path);
}

void SendFileHead(THttpConnection& Client, int64_t Length)
{
    Client.SendString(FileReplyHead(Client.Server.ServerName, Client.Request.MimeType, Client.Request.ContentKind, Length));
}

} // namespace

void HandleGet(const TSiteContext& Site, THttpConnection& Client)
{
    Site.HttpRequests->Increment();
    // The data directory is searched first, so a file there takes the place of a registered page
    // with the same path.
    if (const auto file = SiteFile(Site, Client)) {
        SendFileHead(Client, file->Size);
        Client.SendFile(file->FileName);
        ReportServed(Client, "");
    } else if (const TWebPage* page = Site.Pages->Find(Client.Request.Path)) {
        SendFileHead(Client, static_cast<int64_t>(page->Text.size()));
        Client.SendString(page->Text);
        ReportServed(Client, "");
    } else {
        SendNotFound(Client);
    }
}

void HandleHead(const TSiteContext& Site, THttpConnection& Client)
{
    // A head that is sent leaves no line in the event log, unlike a served GET; a miss is reported
    // by SendNotFound.
    Site.HttpRequests->Increment();
    // Built-in pages are not offered to HEAD.
    if (const auto file = SiteFile(Site, Client))
        SendFileHead(Client, file->Size);
    else
        SendNotFound(Client);
}

void HandlePost(const TSiteContext& Site, THttpConnection& Client)
{
    Site.HttpRequests->Increment();
    Client.Request.StatusText = "Ok";
    Client.Request.StatusCode = 0;
    const std::string shownData = Client.Request.Path == SiteTexts::SetupPage ? std::string() : Client.Request.FormData;
    try {
        const TWebPage* page = Site.Pages->Find(Client.Request.Path);
        if (page != nullptr && page->Handler) {
            page->Handler(Site, Client);
            if (Client.Request.StatusCode == SiteTexts::LoginRefusedStatus)
                ReportEvent(KindError,
                            Client.Request.PeerAddress + " - " + ShownPath(Client) + std::string(SiteTexts::LoginRefused));
            else
                ReportServed(Client, " " + shownData);
        } else {
            SendNotFound(Client);
        }
    } catch (const std::exception& error) {
        ReportFailed(Client, error.what(), shownData);
    } catch (...) {
        ReportFailed(Client, "unknown error", shownData);
    }
}

void SendHtml(THttpConnection& Client, std::string_view Page)
{
    // The length counts bytes of the encoded page, not characters.
    Client.SendString(HtmlReplyHead(Client.Server.ServerName, static_cast<int64_t>(Page.size())));
    Client.SendString(Page);
}

void SendNotFound(THttpConnection& Client)
{
    const std::string body = std::string(SiteTexts::DocumentStart) + std::string(SiteTexts::NotFoundStart) +
                             HtmlEscape(ShownPath(Client)) + std::string(SiteTexts::NotFoundEnd) +
                             std::string(SiteTexts::DocumentEnd);
    Client.SendString(NotFoundReplyHead(Client.Server.ServerName, static_cast<int64_t>(body.size())));
    Client.SendString(body);
    ReportEvent(KindNotFound, Client.Request.PeerAddress + " - file " + ShownPath(Client) + " not found");
}
