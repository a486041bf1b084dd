/*
 * Describes the settings in one table and answers questions about it: which row covers a name,
 * which known name is nearest to a mistyped one, and whether a text fits a setting's type.
 * BuildTable makes the rows through small helpers, one per type, and KnownSettings keeps the
 * result for the whole run. FindSetting and ClosestSetting walk that table, and a row from
 * FindSetting can go on to SettingValueProblem. Nothing here reads or writes the settings file.
 */
#include "storage/SettingsTable.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "storage/SettingsKeys.h"
#include "text/AsciiLower.h"

namespace {

using namespace Settings;

// The refusal text in SettingValueProblem spells these bounds out, so both must change together.
constexpr int PortMin = 1;
constexpr int PortMax = 65535;

// The helpers keep a default as text, in the form the settings file stores, and leave Prefix at
// false.
TSettingInfo Integer(std::string Name, int Default, std::string Description)
{
    return {std::move(Name), TSettingType::Integer, std::to_string(Default), {}, std::move(Description)};
}

TSettingInfo Port(std::string Name, int Default, std::string Description)
{
    return {std::move(Name), TSettingType::Port, std::to_string(Default), {}, std::move(Description)};
}

TSettingInfo Boolean(std::string Name, bool Default, std::string Description)
{
    return {std::move(Name), TSettingType::Boolean, Default ? "T" : "F", {}, std::move(Description)};
}

TSettingInfo Text(std::string Name, std::string Default, std::string Description)
{
    return {std::move(Name), TSettingType::Text, std::move(Default), {}, std::move(Description)};
}

TSettingInfo Choice(std::string Name, std::string Default, std::vector<std::string> Choices, std::string Description)
{
    return {std::move(Name), TSettingType::Choice, std::move(Default), std::move(Choices), std::move(Description)};
}

// Adds the rows of route n, its number joined to each name: n = 2 gives "GsmEn2" and the port
// default "COM2 baud=19200".
void AddRouteRows(std::vector<TSettingInfo>& Rows, int n)
{
    const auto key = [n](const char* Stem) { return RouteKey(Stem, n); };
    const std::string route = "route " + std::to_string(n) + ": ";
    Rows.push_back(Boolean(key(GsmEn), GsmEnDefault, route + "whether the route is used"));
    Rows.push_back(Choice(key(GsmPhoneType), std::to_string(GsmPhoneTypeDefault), {"0", "1"},
                          route + "0 a phone speaking frames, 1 a phone or modem speaking AT commands"));
    Rows.push_back(Text(key(GsmPortStr), GsmPortStrDefault(n), route + "serial port and its mode"));
    Rows.push_back(Text(key(GsmSmsc), "", route + "message centre number; empty: the SIM's"));
    Rows.push_back(Text(key(GsmPhonePrefix), "", route + "prefixes of the numbers it sends to; empty: any"));
    Rows.push_back(Text(key(GsmPin), "", route + "the SIM's PIN, 4 to 8 digits; never shown"));
}

std::vector<TSettingInfo> BuildTable()
{
    // Row order matters: KnownSettings hands the rows out in it, and ClosestSetting settles a tie
    // by it. Named defaults come from SettingsKeys.h, so that a changed default needs no edit
    // here.
    std::vector<TSettingInfo> rows = {
        Text(DataPath, DataPathDefault, "data directory, relative to the home unless absolute"),
        Text(LogPath, LogPathDefault, "event log directory, relative to the home unless absolute"),
        Text(MsgPath, MsgPathDefault, "received messages directory, relative to the home unless absolute"),
        Integer(LogSize, LogSizeDefault, "bytes of an event log file before it rotates; 0 or less: never"),
        Integer(LogCount, LogCountDefault, "older event log files kept"),
        Port(HttpPort, HttpPortDefault, "port of the web site and the API"),
        Integer(HttpMaxConnect, HttpMaxConnectDefault, "HTTP connections served at once"),
        Text(HttpBindAddress, "", "IPv4 address the HTTP server binds; empty: every address"),
        Integer(HttpRequestTime, HttpRequestTimeDefault, "seconds a client has for its request line and headers"),
        Boolean(SnppEn, SnppEnDefault, "whether the SNPP server runs"),
        Port(SnppPort, SnppPortDefault, "port of the SNPP server"),
        Integer(SnppMaxConnect, SnppMaxConnectDefault, "SNPP connections served at once"),
        Integer(SnppLineTime, SnppLineTimeDefault, "seconds an SNPP client has for each line"),
        Integer(SnppMaxMessage, SnppMaxMessageDefault, "bytes of one SNPP page's text"),
        Boolean(SendPageAddressSuffix, SendPageAddressSuffixDefault,
                "whether a message from the send page ends with the client's address"),
        Choice(SendPageAuth, SendPageAuthDefault, {"none", SendPageAuthAdmin},
               "who may use the send page: anyone, or the administrator"),
        Text(AdmUser, AdmUserDefault, "administrator's user name"),
        Text(AdmPsw, AdmPswDefault, "administrator's password, stored as its hash"),
        Integer(SendRetries, SendRetriesDefault, "attempts after a message's first one fails"),
        Integer(SendRetryDelay, SendRetryDelayDefault, "seconds before the first retry, doubled for each next"),
        Integer(RouteFailLimit, RouteFailLimitDefault, "link failures in a row before a route rests"),
        Integer(RouteRestTime, RouteRestTimeDefault, "seconds a route rests"),
        Integer(RouteWaitTime, RouteWaitTimeDefault, "seconds a sender waits for a busy route"),
        Integer(LeaseTime, LeaseTimeDefault,
                "seconds a claimed message stays leased to its route (2-86400); one whose lease ran out is queued again"),
        Integer(HeartbeatTime, HeartbeatTimeDefault,
                "seconds between heartbeats of this gateway's routes (1-600); three missed show it down"),
        Text(InstanceName, "", "this gateway's name in the queue; empty: the host name"),
        Text(StoreUrl, "", "message store: a postgresql:// URL; empty: the SQLite file qarn.db"),
        Integer(ReportWindow, ReportWindowDefault, "hours a status report looks back for the part it reports on"),
        Integer(PortRetryTime, PortRetryTimeDefault, "seconds between tries to open a serial port"),
        Integer(PhoneHangLimit, PhoneHangLimitDefault,
                "unanswered exchanges before an AT phone's port is opened again; 0: never"),
        Integer(SimReadyTime, SimReadyTimeDefault, "seconds a SIM has to become ready after its PIN"),
        Integer(ReassemblyTimeout, ReassemblyTimeoutDefault, "seconds a concatenated message waits for its parts"),
        Text(WebhookUrl, "", "URL that receives the events of messages; empty: none"),
        Text(WebhookSecret, "", "key of the webhook signature"),
        Integer(WebhookTimeout, WebhookTimeoutDefault, "seconds one webhook delivery may take"),
        Text(ReceiveCommand, "", "command run for each received message; empty: none"),
        Integer(ReceiveCommandTime, ReceiveCommandTimeDefault, "seconds the receive command may run"),
        Integer(ApiMaxBody, ApiMaxBodyDefault, "bytes of one JSON request body"),
        Text(MetricsToken, "", "bearer token /metrics asks for; empty: none"),
    };
    for (int n = 1; n <= RouteCount; ++n)
        AddRouteRows(rows, n);
    // Prefix is set by hand, since Text leaves it false. The row stands for names such as
    // "ApiToken.shop", and its Name keeps the final dot.
    TSettingInfo token = Text(ApiTokenKeyPrefix, "", "an API token (qarn token): its SHA-256 in hex, then \" N/min\" when limited");
    token.Prefix = true;
    rows.push_back(std::move(token));
    return rows;
}

// Counts the fewest single-character insertions, deletions and replacements that turn A into B.
// One row is enough: before step i, row[j] is the distance from the first i - 1 characters of A to
// the first j of B, and the step overwrites it from left to right. For "ab" and "b" the row goes
// from 0 1 to 1 1 to 2 1, so the answer is 1.
size_t EditDistance(const std::string& A, const std::string& B)
{
    // The extra cell stands for an empty prefix of B, which also keeps row[0] valid when B is
    // empty.
    std::vector<size_t> row(B.size() + 1);
    for (size_t j = 0; j <= B.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= A.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= B.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            const size_t above = row[j];
            // In order: delete A's character, insert B's, or replace one by the other, which costs
            // nothing when they are equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (A[i - 1] == B[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[B.size()];
}

// Decimal as the settings file reads it: an optional sign, digits, within 32 bits.
std::optional<int64_t> IntegerValue(std::string_view Text)
{
    // Parses as IntegerFromText does, but gives no value where that gives 0, so a bad text can be
    // refused. A change to one belongs in the other.
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-')
            return std::nullopt;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
    if (Text.empty() || error != std::errc() || end != Text.data() + Text.size())
        return std::nullopt;
    return value;
}

} // namespace

const char* SettingTypeName(TSettingType Type)
{
    switch (Type) {
    case TSettingType::Integer:
        return "integer";
    case TSettingType::Port:
        return "port";
    case TSettingType::Boolean:
        return "boolean";
    case TSettingType::Choice:
        return "choice";
    case TSettingType::Text:
        return "text";
    }
    return "?";
}

const std::vector<TSettingInfo>& KnownSettings()
{
    // Built on the first call and not changed afterwards, so pointers from FindSetting stay valid
    // while the program runs.
    static const std::vector<TSettingInfo> table = BuildTable();
    return table;
}

const TSettingInfo* FindSetting(std::string_view Name)
{
    // A prefix row needs at least one character after the prefix: "ApiToken.shop" matches, a bare
    // "ApiToken." does not. Other rows match exactly, case included.
    for (const TSettingInfo& setting : KnownSettings())
        if (setting.Prefix ? Name.size() > setting.Name.size() && Name.starts_with(setting.Name)
                           : Name == setting.Name)
            return &setting;
    return nullptr;
}

std::string ClosestSetting(std::string_view Name)
{
    // Both sides are lowered before comparing, so case costs nothing: "snpport" is one insertion
    // away from "SnppPort".
    const std::string wanted = AsciiLower(std::string(Name));
    const TSettingInfo* best = nullptr;
    size_t bestDistance = 0;
    for (const TSettingInfo& setting : KnownSettings()) {
        const size_t distance = EditDistance(wanted, AsciiLower(setting.Name));
        // The strict comparison keeps the earlier row on a tie. There is no upper limit, so even
        // an unrelated name gets an answer.
        if (!best || distance < bestDistance) {
            best = &setting;
            bestDistance = distance;
        }
    }
    // The table has rows, so best is set by now. FindSetting does not take a bare prefix, hence
    // the placeholder NAME after it.
    return best->Prefix ? best->Name + "NAME" : best->Name;
}

std::optional<std::string> SettingValueProblem(const TSettingInfo& Setting, std::string_view Value)
{
    switch (Setting.Type) {
    case TSettingType::Integer:
        if (IntegerValue(Value))
            return std::nullopt;
        return std::string("a decimal integer");
    case TSettingType::Port: {
        const std::optional<int64_t> port = IntegerValue(Value);
        // "+80" passes, while 0 and 65536 parse as integers but fail the range.
        if (port && *port >= PortMin && *port <= PortMax)
            return std::nullopt;
        return std::string("a port 1-65535");
    }
    case TSettingType::Boolean:
        // Stricter than BooleanFromText, which would read "true" as true and "yes" as false
        // without complaint.
        if (Value == "T" || Value == "F")
            return std::nullopt;
        return std::string("T or F");
    case TSettingType::Choice: {
        if (std::find(Setting.Choices.begin(), Setting.Choices.end(), Value) != Setting.Choices.end())
            return std::nullopt;
        std::string list;
        for (const std::string& choice : Setting.Choices)
            list += (list.empty() ? "" : ", ") + choice;
        return "one of " + list;
    }
    case TSettingType::Text:
        // Free text has no form to check here; WriteString still refuses what IsStorableText does
        // not take.
        return std::nullopt;
    }
    return std::nullopt;
}
