#include "web/SendPage.h"

#include "events/ReportEvent.h"
#include "phone/Phone.h"
#include "sms/SendInput.h"
#include "sms/SmsMessage.h"
#include "http/HttpConnection.h"
#include "events/LogFormat.h"
#include "events/TrafficCounter.h"
#include "text/Cp1251.h"
#include "http/HttpReply.h"
#include "http/HttpServer.h"
#include "web/AdminLogin.h"
#include "web/Dispatchers.h"
#include "routing/FinishedSend.h"
#include "routing/RouteSend.h"
#include "routing/SendReport.h"
#include "web/SiteContext.h"
#include "routing/RouteTable.h"
#include "web/Template.h"
#include "text/HtmlEscape.h"

namespace {

constexpr const char* ReportStart = "Can not send SMS message - ";

// A result: the text of the page (HTML) and whether the message went out.
struct TOutcome {
    // Starts as a failure, so an outcome counts as sent only where the code says so.
    bool Failed = true;
    std::string Page; // HTML: outside texts escaped, "<br>" line breaks
};

// An error whose report and page text agree but for the report's stem.
TOutcome Refused(const std::string& Page, const std::string& Report)
{
    ReportEvent(KindPhoneFailure, ReportStart + Report);
    return {true, Page};
}

// Text is UTF-8 with its suffix; the page shows it as UTF-8.
TOutcome SendThrough(const TSiteContext& Site, int RouteNo, const std::string& Number, const std::string& Text)
{
    TRoute& Route = Site.Routes->At(RouteNo);
    const TPhone& phone = *Route.Phone.load();
    TOutgoingText sms;
    sms.Number = Number;
    sms.Text = Utf8ToWide(Text);
    const TPhoneResult result = RouteSend(Route, sms, Site.RouteBusy);
    Site.Recorder->RecordSend(FinishedSendOf(sms, RouteNo, result));
    const std::optional<std::string> line = ReportSend(phone, sms, result, "");
    if (result == TPhoneResult::Ok)
        return {false, "phone: " + HtmlEscape(Number) + "<br>text: " + HtmlEscape(Text) +
                           "<br>sms parts: " + std::to_string(sms.Parts)};
    if (result == TPhoneResult::NoLink || result == TPhoneResult::Timeout)
        return {true, HtmlEscape(*line)};
    if (result == TPhoneResult::SubmitFailed)
        return {true, HtmlEscape(*line) + ", text: " + HtmlEscape(Text)};
    return {true, HtmlEscape("Can not send (error code " + std::to_string(static_cast<int>(result)) +
                             ") SMS message to phone on serial port " + phone.PortName() + ", phone error code " + sms.Result)};
}

TOutcome Send(const TSiteContext& Site, const THttpRequest& Request)
{
    std::string text = Request.GetField("p2");
    // Tested before the suffix is added; afterwards the text could no longer be empty.
    if (text.empty())
        return Refused("Empty message text", "empty message text");
    if (text.size() > MaxTextBytes)
        return Refused("Message text too large",
                       "message text too large (" + std::to_string(text.size()) + " bytes)");
    if (Site.AddressSuffix)
        text += AddressSuffix(Request.PeerAddress);

    // Trimmed first, so a number of blanks is reported as empty and blanks around a number do not
    // count towards its length.
    const std::string number = Trimmed(Request.GetField("p1"));
    if (number.empty())
        return Refused("Empty phone number", "empty phone number");
    if (number.size() > MaxNumberChars)
        return Refused("Phone number too large: " + HtmlEscape(number), "Phone number too large: " + number);
    if (!IsValidNumber(number))
        return Refused("Invalid phone number: " + HtmlEscape(number), "invalid phone number: " + number);

    const std::optional<int> route = SelectRoute(*Site.Routes, number);
    if (!route) {
        // This report carries its whole sentence and no ReportStart, which is why it does not go
        // through Refused.
        const std::string cause = "Can not find suitable active GSM interface to send SMS message to phone number ";
        ReportEvent(KindPhoneFailure, cause + number);
        return {true, cause + HtmlEscape(number)};
    }
    return SendThrough(Site, *route, number, text);
}

} // namespace

std::string AddressSuffix(const std::string& PeerAddress) { return "  ip:" + PeerAddress; }

std::string SendPage(const TSiteContext& Site, const THttpRequest& Request)
{
    const TOutcome outcome = Send(Site, Request);
    if (outcome.Failed) {
        std::string page = FillFirstPlaceholder(outcome.Page, LoadTemplate(Site, "senterr.htm"));
        Site.NotSent->Increment();
        return page;
    }
    Site.Sent->Increment();
    return FillFirstPlaceholder(outcome.Page, LoadTemplate(Site, "sentok.htm"));
}

void HandleSend(const TSiteContext& Site, THttpConnection& Client)
{
    // The credentials are looked at only when the site asks for them on this page; otherwise
    // anyone who reaches it can send.
    if (Site.SendPageNeedsAdmin && !CredentialsAccepted(Site, Client)) {
        Client.SendString(AuthChallengeHead(Client.Server.ServerName));
        return;
    }
    SendHtml(Client, SendPage(Site, Client.Request));
}
