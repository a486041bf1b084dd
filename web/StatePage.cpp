#include "web/StatePage.h"

#include <array>
#include <vector>

#include "phone/Phone.h"
#include "events/LogFormat.h"
#include "events/TrafficCounter.h"
#include "text/Cp1251.h"
#include "web/Dispatchers.h"
#include "web/FillTemplate.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"
#include "web/StateActivity.h"
#include "web/StateQueue.h"
#include "platform/Clock.h"
#include "routing/RouteTable.h"
#include "text/HtmlEscape.h"

namespace {

using TRouteCells = std::array<std::string, RouteCount>;

constexpr std::string_view Started = SiteTexts::Started;
constexpr const char* NotStarted = "not started";
constexpr const char* Disabled = "disabled";
// A route its SIM stopped, in red: "stopped: SIM refused the PIN".
constexpr const char* SimStopped = "<span class=\"error\">stopped: ";
constexpr const char* SimStoppedEnd = "</span>";

std::string StartedText(bool Active) { return Active ? std::string(Started) : NotStarted; }

// What the page shows of a route's phone; a route without a phone yet (before the routes are
// set up) shows what a phone that never opened shows: empty texts and zeros.
class TPhoneFields {
public:
    explicit TPhoneFields(const TPhoneState* Phone) : Phone(Phone) {}

    // An 8-bit text the phone reported: "AT&T <1>" -> "AT&amp;T &lt;1&gt;", in UTF-8.
    std::string operator()(TSharedText TPhoneState::*Field) const
    {
        return Phone != nullptr ? HtmlEscape(Cp1251ToUtf8((Phone->*Field).Get())) : std::string();
    }
    // The member pointer's type picks the overload, so callers write F(&P::RfLevel) the same way
    // for text and number fields.
    std::string operator()(std::atomic<int32_t> TPhoneState::*Field) const
    {
        return std::to_string(Phone != nullptr ? (Phone->*Field).load() : 0);
    }

private:
    // Borrowed and possibly null; the phone must outlive this object.
    const TPhoneState* Phone;
};

// Cells go in as HTML, so callers escape foreign text first. The three indexes are written out, so
// a change of RouteCount also needs a change here and in the template.
std::string RouteRow(const TSiteContext& Site, const char* Option, const TRouteCells& Cells)
{
    return FillTemplate(Site, "state2.htm", {Option, Cells[0], Cells[1], Cells[2]});
}

// Placeholder 2: rows of the HTTP and SNPP interfaces.
std::string InterfaceRows(const TSiteContext& Site)
{
    // Taken once, so the state, port and connection rows agree with each other; the request counts
    // are read separately. The call waits until start-up has made the servers.
    const TServerStatus servers = Site.Servers();
    const TListenerStatus& web = servers.Http;
    const TListenerStatus& snpp = servers.Snpp;
    const auto row = [&Site](const char* Option, const std::string& Http, const std::string& Snpp) {
        return FillTemplate(Site, "state1.htm", {Option, Http, Snpp});
    };
    // For SNPP, being disabled takes precedence over the Active flag; HTTP has no such state.
    return row("Active", StartedText(web.Active), servers.SnppEnabled ? StartedText(snpp.Active) : Disabled) +
           row("TCP/IP port", std::to_string(web.Port), std::to_string(snpp.Port)) +
           row("Active connections", std::to_string(web.Connections), std::to_string(snpp.Connections)) +
           row("Requests: min/hour/day (total)", Site.HttpRequests->AsText(), Site.SnppRequests->AsText());
}

std::string ActiveCell(const TRoute& Route, const TPhone* Phone)
{
    if (!Route.Enabled.load())
        return Disabled;
    const TLinkSnapshot link = Phone != nullptr ? Phone->Link.Now() : TLinkSnapshot{};
    if (!link.PortOpen())
        return NotStarted;
    if (const TSimStop stop = link.SimStop; stop != TSimStop::None)
        return SimStopped + std::string(SimStopName(stop)) + SimStoppedEnd;
    return OpenPortCell(Route);
}

// The rows of what each route did last.
std::string ActivityRows(const TSiteContext& Site)
{
    TRouteCells sent, received, error;
    for (size_t i = 0; i < RouteCount; ++i) {
        // One call per route gives three cells that belong together; they are moved into column i
        // of three different rows.
        TActivityCells cells = ActivityCells(Site.Routes->All()[i]);
        sent[i] = std::move(cells.LastSent);
        received[i] = std::move(cells.LastReceived);
        error[i] = std::move(cells.LastError);
    }
    return RouteRow(Site, SiteTexts::LastSentRow, sent) + RouteRow(Site, SiteTexts::LastReceivedRow, received) +
           RouteRow(Site, SiteTexts::LastErrorRow, error);
}

// The rows of each route's queue: what its prefixes cover.
std::string QueueRows(const TSiteContext& Site)
{
    // One clock reading serves all routes, so their ages compare. A message queued after it gives
    // a negative age, which AgeText shows as "0 s".
    const int64_t now = NowMs();
    TRouteCells length, oldest;
    for (size_t i = 0; i < RouteCount; ++i) {
        TQueueCells cells = QueueCells(Site.RouteQueue(Site.Routes->All()[i].PhonePrefix), now);
        length[i] = std::move(cells.Length);
        oldest[i] = std::move(cells.OldestAge);
    }
    return RouteRow(Site, SiteTexts::QueueLengthRow, length) + RouteRow(Site, SiteTexts::OldestQueuedRow, oldest);
}

// The rows of every instance sharing the store.
std::string InstanceRowsOf(const TSiteContext& Site)
{
    std::string rows;
    // Adds nothing for a lone gateway. Option is already escaped HTML, and its pointer stays valid
    // because row outlives the call.
    for (const TInstanceRow& row : InstanceRows(Site.Instances()))
        rows += RouteRow(Site, row.Option.c_str(), row.Cells);
    return rows;
}

std::string NetworkCell(const TPhoneFields& F)
{
    using P = TPhoneState;
    return "Network code: " + F(&P::NetworkCode) + "<br>Network status: " + F(&P::NetworkStatus) +
           "<br>LAC: " + F(&P::Lac) + "<br>CellID: " + F(&P::CellId);
}

std::string PhoneInfoCell(const TPhoneFields& F)
{
    using P = TPhoneState;
    return "Model: " + F(&P::Model) + "<br>ProductionCode: " + F(&P::ProductionCode) +
           "<br>Hardware version: " + F(&P::HardwareVersion) + "<br>Firmware version: " + F(&P::FirmwareVersion);
}

// The first line is the phone's own state text without a label. Without a phone the labels remain,
// with empty texts and zeros behind them.
std::string PhoneStateCell(const TPhoneFields& F)
{
    using P = TPhoneState;
    return F(&P::PhoneState) + "<br>RF Level: " + F(&P::RfLevel) + "<br>Battery Level: " + F(&P::BatteryLevel) +
           "<br>Power Source: " + F(&P::PowerSource) + "<br>Memory Used: " + F(&P::MemoryUsed) +
           "<br>Memory Free: " + F(&P::MemoryFree) + "<br>SMS Unread: " + F(&P::SmsUnread) +
           "<br>SMS Total: " + F(&P::SmsTotal);
}

// Placeholder 3: one column per route.
std::string RouteRows(const TSiteContext& Site)
{
    TRouteCells active, port, network, info, state;
    for (size_t i = 0; i < RouteCount; ++i) {
        const TRoute& route = Site.Routes->All()[i];
        // Loaded once, so the whole column describes the same phone, or none, even if the route's
        // pointer changes while the page is built.
        const TPhone* phone = route.Phone.load();
        const TPhoneFields fields(phone);
        active[i] = ActiveCell(route, phone);
        port[i] = phone != nullptr ? HtmlEscape(phone->PortName()) : "COM";
        network[i] = NetworkCell(fields);
        info[i] = PhoneInfoCell(fields);
        state[i] = PhoneStateCell(fields);
    }
    // The activity and queue rows walk the routes again in the same index order, which keeps every
    // column on its own route.
    return RouteRow(Site, "Active", active) + RouteRow(Site, "Port", port) +
           RouteRow(Site, "Network info", network) + RouteRow(Site, "Phone info", info) +
           RouteRow(Site, "Phone state", state) + ActivityRows(Site) + QueueRows(Site) + InstanceRowsOf(Site);
}

// Placeholder 4.
std::string CounterRows(const TSiteContext& Site)
{
    const auto row = [&Site](const char* Option, TTrafficCounter* Counter) {
        return FillTemplate(Site, "state3.htm", {Option, Counter->AsText()});
    };
    return row("Sent messages: min/hour/day (total)", Site.Sent) +
           row("Not sent messages: min/hour/day (total)", Site.NotSent) +
           row("Receive messages: min/hour/day (total)", Site.Received);
}

} // namespace

std::string StatePage(const TSiteContext& Site)
{
    // Values are matched to placeholders by position, so this order must follow that of the
    // template.
    return FillTemplate(Site, "state.htm",
                        {Site.VersionText, InterfaceRows(Site), RouteRows(Site), CounterRows(Site)});
}

// The page is complete before SendHtml is called, so a std::runtime_error from the queue or
// instance reader leaves here with nothing sent.
void HandleState(const TSiteContext& Site, THttpConnection& Client) { SendHtml(Client, StatePage(Site)); }
