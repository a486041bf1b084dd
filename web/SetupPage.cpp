#include "web/SetupPage.h"

#include <array>
#include <cstdint>
#include <optional>

#include "web/AdminLogin.h"
#include "auth/Password.h"
#include "storage/SettingsKeys.h"
#include "phone/Phone.h"
#include "http/BasicAuthorization.h"
#include "http/HttpReply.h"
#include "http/HttpServer.h"
#include "http/HttpConnection.h"
#include "events/LogFormat.h"
#include "platform/CriticalSection.h"
#include "platform/Socket.h"
#include "storage/SettingsFile.h"
#include "web/Dispatchers.h"
#include "web/FillTemplate.h"
#include "web/RequestOrigin.h"
#include "web/SetupCheck.h"
#include "web/SiteContext.h"
#include "web/SiteTexts.h"
#include "routing/RouteTable.h"
#include "text/HtmlEscape.h"

namespace {

constexpr int ModeSave = 2;
constexpr const char* Checked = "checked";

// Writes one checked value in the form its conversion calls for; false means that the value was
// not stored and ends the save.
bool SaveField(const TSetupField& Setting, const std::string& Value, TSettingsFile& Config)
{
    switch (Setting.Conversion) {
    case TSetupConversion::Text:
        return Config.WriteString(Setting.Key, Value);
    case TSetupConversion::SimPin:
        // An empty field keeps the stored PIN, so a PIN cannot be cleared from here.
        return Value.empty() || Config.WriteString(Setting.Key, Value);
    case TSetupConversion::Password: {
        // The form never shows the password, so an empty field means "unchanged" and must not
        // overwrite the stored hash.
        if (Value.empty())
            return true;
        const std::optional<std::string> hash = HashPassword(Value);
        // A failed hash counts as a failed write, so the plain password never reaches the file.
        return hash && Config.WriteString(Setting.Key, *hash);
    }
    case TSetupConversion::Integer: {
        const std::optional<int32_t> number = SetupDecimal(Value);
        return number && Config.WriteInteger(Setting.Key, *number);
    }
    case TSetupConversion::Flag:
        // Any value but "1", an empty one included, stores the flag as off.
        return Config.WriteBool(Setting.Key, Value == "1");
    case TSetupConversion::PhoneType:
        // The form's "2" is stored as 1; "1" and anything else are stored as 0.
        return Config.WriteInteger(Setting.Key, Value == "2" ? 1 : 0);
    }
    return false;
}

// The order here is the order in which fields are checked and written, so it decides which problem
// is named first when a form has several.
std::vector<TSetupField> MakeSetupFields()
{
    using C = TSetupConversion;
    std::vector<TSetupField> fields = {
        {"p61", Settings::AdmUser, C::Text},        {"p62", Settings::AdmPsw, C::Password},
        {"p63", Settings::LogSize, C::Integer},     {"p64", Settings::LogCount, C::Integer},
        {"p11", Settings::HttpPort, C::Integer},    {"p12", Settings::HttpMaxConnect, C::Integer},
        {"p20", Settings::SnppEn, C::Flag},         {"p21", Settings::SnppPort, C::Integer},
        {"p22", Settings::SnppMaxConnect, C::Integer},
    };
    // Route 2: "p111" GsmEn2, "p151" GsmPhoneType2, "p121" GsmPortStr2, "p131", "p141".
    for (int n = 1; n <= Settings::RouteCount; ++n) {
        // Form names count routes from 0 and settings keys from 1: route 1 uses "p110". The added
        // digit keeps these names apart from "p11" and "p12", the HTTP fields above.
        const std::string digit = std::to_string(n - 1);
        fields.push_back({"p11" + digit, Settings::RouteKey(Settings::GsmEn, n), C::Flag});
        fields.push_back({"p15" + digit, Settings::RouteKey(Settings::GsmPhoneType, n), C::PhoneType});
        fields.push_back({"p12" + digit, Settings::RouteKey(Settings::GsmPortStr, n), C::Text});
        fields.push_back({"p13" + digit, Settings::RouteKey(Settings::GsmSmsc, n), C::Text});
        fields.push_back({"p14" + digit, Settings::RouteKey(Settings::GsmPhonePrefix, n), C::Text});
    }
    fields.push_back({"p65", Settings::SendPageAddressSuffix, C::Flag});
    for (int n = 1; n <= Settings::RouteCount; ++n)
        fields.push_back({"p16" + std::to_string(n - 1), Settings::RouteKey(Settings::GsmPin, n), C::SimPin});
    return fields;
}

// Gives the attribute text that ticks a check box in the template.
std::string CheckedIf(bool Ticked) { return Ticked ? Checked : ""; }

// The selection list of a route: the frame protocol selects "1" (Nokia), AT selects "2"
// (Siemens); a phone without a family (a hand-edited file) gets no list.
std::string PhoneTypeOptions(const TPhone* Phone)
{
    if (Phone == nullptr || !Phone->Family)
        return "";
    switch (*Phone->Family) {
    case TPhoneFamily::NokiaFrames:
        return "<option value=\"1\" selected>Nokia</option><option value=\"2\">Siemens</option>";
    case TPhoneFamily::SiemensAt:
        return "<option value=\"1\">Nokia</option><option value=\"2\" selected>Siemens</option>";
    }
    return "";
}

// A text area drops one line break right after its start tag, so one goes first: a value
// that itself begins with a line break keeps it on the next save.
std::string TextAreaValue(std::string_view Text)
{
    std::string value(1, '\n');
    value += HtmlEscape(Text);
    return value;
}

std::string Decimal(int Value) { return std::to_string(Value); }

bool CanListenNow(int Port)
{
    const TSystemResult<TSocket> socket = CreateBoundTcpSocket(Port);
    if (!socket)
        return false;
    CloseSocket(socket.Value());
    return true;
}

// Everything a save does under the lock: the file's write session first, so records the
// settings tool wrote meanwhile are seen and kept.
std::optional<std::string> SaveUnderLock(const TSiteContext& Site, const THttpConnection& Client)
{
    // The server state is read before the lock is taken, so that call does not run while
    // SettingsLock is held.
    const TServerStatus servers = Site.Servers();
    const TSetupRunning running{servers.Http.Port, servers.Snpp.Port, CanListenNow};
    // The guard is declared before the session, so the session ends first and the lock is let go
    // last.
    TLockGuard guard(*Site.SettingsLock);
    const TSettingsWriteSession session = Site.Settings->BeginWrite();
    return SaveSetupFields([&Client](std::string_view Name) { return Client.Request.GetField(Name); }, *Site.Settings,
                           running);
}

// Only a form posted from the gateway's own pages saves: a link or an image on another site
// that the browser follows with the administrator's credentials changes nothing.
bool IsSaveRequest(const THttpConnection& Client)
{
    // SetupDecimal gives no value for a missing or malformed mode, and an empty optional never
    // equals ModeSave, so such a request is no save.
    return SetupDecimal(Client.Request.GetField("mode")) == ModeSave && Client.Request.Posted &&
           FromOwnOrigin(Client.Request.GetHeader("origin"), Client.Request.GetHeader("referer"), Client.Request.GetHeader("host"));
}

std::string SaveAndRestart(const TSiteContext& Site, const THttpConnection& Client)
{
    // The restart is requested only when the save reports no problem; after a problem the gateway
    // keeps running as it is.
    if (const std::optional<std::string> problem = SaveUnderLock(Site, Client))
        return FillTemplate(Site, "setuperr.htm", {HtmlEscape(*problem)});
    return FillTemplate(Site, "setupok.htm", {Site.RequestRestart()});
}

} // namespace

const char* SetupConversionName(TSetupConversion Conversion)
{
    switch (Conversion) {
    case TSetupConversion::Text:
        return "text";
    case TSetupConversion::Password:
        return "password";
    case TSetupConversion::Integer:
        return "integer";
    case TSetupConversion::Flag:
        return "flag";
    case TSetupConversion::PhoneType:
        return "phone type";
    case TSetupConversion::SimPin:
        return "SIM PIN";
    }
    // Reached only by a value outside the enumeration, as each named one returns above.
    return "?";
}

bool SetupCredentialsMatch(std::string_view Authorization, std::string_view AdminUser,
                           std::string_view AdminPassword)
{
    const std::optional<std::string> credentials = BasicCredentials(Authorization);
    if (!credentials)
        return false;
    const std::string& decoded = *credentials;
    // Splits at the first colon, so a password may contain colons: "admin:a:b" gives the user
    // "admin" and the password "a:b". Without a colon the user is empty and the whole text is the
    // password.
    const size_t colon = decoded.find(':');
    // The views below point into the decoded text, which has to live until the comparison is done.
    const std::string_view text = decoded;
    const std::string_view user = colon == std::string::npos ? std::string_view() : text.substr(0, colon);
    const std::string_view password = colon == std::string::npos ? text : text.substr(colon + 1);
    return AdminCredentialsMatch(user, password, AdminUser, AdminPassword);
}

const std::vector<TSetupField>& SetupFields()
{
    // Built once, on the first call, and never changed after that, so the reference stays valid
    // and connection threads can share it.
    static const std::vector<TSetupField> fields = MakeSetupFields();
    return fields;
}

std::optional<std::string> SaveSetupFields(const TSetupFormReader& Field, TSettingsFile& Config,
                                           const TSetupRunning& Running)
{
    // The whole form is checked before the first write, so a bad value in the last field does not
    // leave the earlier ones saved.
    if (std::optional<std::string> problem = SetupFormProblem(Field, Running))
        return problem;
    // The first write that fails ends the loop and names its key; the fields after it are not
    // tried.
    for (const TSetupField& setting : SetupFields())
        if (!SaveField(setting, Field(setting.Field), Config))
            return SetupNotStored(setting.Key);
    return std::nullopt;
}

std::string SetupForm(const TSiteContext& Site)
{
    const TServerStatus servers = Site.Servers();
    // FillTemplate gets these values without names, so their order has to match the places in
    // "setup.htm". A value added or moved here needs the same change in the template.
    std::vector<std::string> values = {
        Checked, // the HTTP interface cannot be switched off here
        CheckedIf(servers.SnppEnabled),
        Decimal(servers.Http.Port),
        Decimal(servers.Snpp.Port),
        Decimal(servers.Http.MaxConnections),
        Decimal(servers.Snpp.MaxConnections),
    };
    std::array<std::vector<std::string>, 5> routeValues; // enable, type, port mode, centre, prefixes
    for (const TRoute& route : Site.Routes->All()) {
        // The route's texts are published with its phone: none before the routes are set up.
        const TPhone* phone = route.Phone.load();
        routeValues[0].push_back(CheckedIf(route.Enabled.load()));
        routeValues[1].push_back(PhoneTypeOptions(phone));
        routeValues[2].push_back(phone != nullptr ? HtmlEscape(route.PortStr) : "");
        routeValues[3].push_back(phone != nullptr ? HtmlEscape(phone->Smsc) : "");
        routeValues[4].push_back(TextAreaValue(phone != nullptr ? route.PhonePrefix : ""));
    }
    // Grouped by kind, then by route: with two routes the order is enable 1, enable 2, type 1,
    // type 2 and so on. The number of values thus grows by five with each route.
    for (const auto& row : routeValues)
        values.insert(values.end(), row.begin(), row.end());
    values.push_back(HtmlEscape(Site.AdminUser));
    values.push_back(""); // the password is never shown
    values.push_back(Decimal(Site.LogMaxSize));
    values.push_back(Decimal(Site.LogMaxCount));
    values.push_back(CheckedIf(Site.AddressSuffix));
    return FillTemplate(Site, "setup.htm", values);
}

void HandleSetup(const TSiteContext& Site, THttpConnection& Client)
{
    if (!CredentialsAccepted(Site, Client)) {
        // Missing and wrong credentials alike: the browser asks the user again.
        Client.SendString(AuthChallengeHead(Client.Server.ServerName));
        // Nothing below runs without credentials, neither the form nor a save.
        return;
    }
    // A request that fails any of the save conditions, such as a post from another site, gets the
    // plain form and no error.
    if (IsSaveRequest(Client))
        SendHtml(Client, SaveAndRestart(Site, Client));
    else
        SendHtml(Client, SetupForm(Site));
}
