#include "web/StatePage.h"

#include <array>
#include <vector>

#include "app/GatewayState.h"
#include "phone/Phone.h"
#include "http/HttpServer.h"
#include "events/LogFormat.h"
#include "text/Cp1251.h"
#include "snpp/SnppServer.h"
#include "web/Dispatchers.h"
#include "web/FillTemplate.h"
#include "routing/RouteTable.h"
#include "text/HtmlEscape.h"

namespace {

using TRouteCells = std::array<std::string, RouteCount>;

constexpr const char* Started = "started";
constexpr const char* NotStarted = "not started";
constexpr const char* Disabled = "disabled";

std::string StartedText(bool Active) { return Active ? Started : NotStarted; }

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
    std::string operator()(std::atomic<int32_t> TPhoneState::*Field) const
    {
        return std::to_string(Phone != nullptr ? (Phone->*Field).load() : 0);
    }

private:
    const TPhoneState* Phone;
};

std::string RouteRow(const char* Option, const TRouteCells& Cells)
{
    return FillTemplate("state2.htm", {Option, Cells[0], Cells[1], Cells[2]});
}

// Placeholder 2: rows of the HTTP and SNPP interfaces.
std::string InterfaceRows()
{
    TGatewayState& app = App();
    const THttpServer* web = app.WebServer;
    const TSnppServer* snpp = app.SnppServer;
    const bool webActive = web != nullptr && web->Active();
    const bool snppActive = snpp != nullptr && snpp->Active();
    const auto number = [](const auto* Server, auto Read) { return std::to_string(Server ? Read(*Server) : 0); };
    return FillTemplate("state1.htm", {"Active", StartedText(webActive), app.SnppEnabled ? StartedText(snppActive) : Disabled}) +
           FillTemplate("state1.htm", {"TCP/IP port", number(web, [](const THttpServer& s) { return s.Port; }),
                              number(snpp, [](const TSnppServer& s) { return s.Port(); })}) +
           FillTemplate("state1.htm", {"Active connections", number(web, [](const THttpServer& s) { return s.Connections(); }),
                              number(snpp, [](const TSnppServer& s) { return s.Connections(); })}) +
           FillTemplate("state1.htm",
               {"Requests: min/hour/day (total)", app.StatHttpRequests.AsText(), app.StatSnppRequests.AsText()});
}

std::string ActiveCell(const TRoute& Route, const TPhone* Phone)
{
    if (!Route.Enabled.load())
        return Disabled;
    return StartedText(Phone != nullptr && Phone->Connected.load());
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

std::string PhoneStateCell(const TPhoneFields& F)
{
    using P = TPhoneState;
    return F(&P::PhoneState) + "<br>RF Level: " + F(&P::RfLevel) + "<br>Battery Level: " + F(&P::BatteryLevel) +
           "<br>Power Source: " + F(&P::PowerSource) + "<br>Memory Used: " + F(&P::MemoryUsed) +
           "<br>Memory Free: " + F(&P::MemoryFree) + "<br>SMS Unread: " + F(&P::SmsUnread) +
           "<br>SMS Total: " + F(&P::SmsTotal);
}

// Placeholder 3: one column per route.
std::string RouteRows()
{
    TRouteCells active, port, network, info, state;
    for (size_t i = 0; i < RouteCount; ++i) {
        const TRoute& route = TRouteTable::All()[i];
        const TPhone* phone = route.Phone.load();
        const TPhoneFields fields(phone);
        active[i] = ActiveCell(route, phone);
        port[i] = "COM" + fields(&TPhoneState::PortNumber);
        network[i] = NetworkCell(fields);
        info[i] = PhoneInfoCell(fields);
        state[i] = PhoneStateCell(fields);
    }
    return RouteRow("Active", active) + RouteRow("Port", port) + RouteRow("Network info", network) +
           RouteRow("Phone info", info) + RouteRow("Phone state", state);
}

// Placeholder 4.
std::string CounterRows()
{
    TGatewayState& app = App();
    return FillTemplate("state3.htm", {"Sent messages: min/hour/day (total)", app.StatSent.AsText()}) +
           FillTemplate("state3.htm", {"Not sent messages: min/hour/day (total)", app.StatNotSent.AsText()}) +
           FillTemplate("state3.htm", {"Receive messages: min/hour/day (total)", app.StatReceived.AsText()});
}

} // namespace

std::string StatePage()
{
    return FillTemplate("state.htm", {App().VersionText, InterfaceRows(), RouteRows(), CounterRows()});
}

void HandleState(THttpConnection& Client)
{
    App().StartupDone.wait(false); // the SNPP server is made after the listener starts
    SendHtml(Client, StatePage());
}
