#pragma once
#include <string>
#include <string_view>

// Names and defaults of every setting in "qarn.cfg". Start-up reads each once with its default;
// reading never stores anything. The directory defaults are relative to the program directory.
namespace Settings {

// Directories (text); default ProgramDir + the given name.
inline constexpr const char* DataPath = "DataPath";
inline constexpr const char* DataPathDefault = "Data";
inline constexpr const char* LogPath = "LogPath";
inline constexpr const char* LogPathDefault = "Log";
inline constexpr const char* MsgPath = "MsgPath";
inline constexpr const char* MsgPathDefault = "Msg";

// Event log rotation (integers).
inline constexpr const char* LogSize = "LogSize";
inline constexpr int LogSizeDefault = 200000; // bytes; 0 or less: no rotation by size
inline constexpr const char* LogCount = "LogCount";
inline constexpr int LogCountDefault = 20;    // older files kept

// HTTP server (integers).
inline constexpr const char* HttpPort = "HttpPort";
inline constexpr int HttpPortDefault = 80;
inline constexpr const char* HttpMaxConnect = "HttpMaxConnect";
inline constexpr int HttpMaxConnectDefault = 100;

// SNPP server.
inline constexpr const char* SnppEn = "SnppEn";
inline constexpr bool SnppEnDefault = true;
inline constexpr const char* SnppPort = "SnppPort";
inline constexpr int SnppPortDefault = 444;
inline constexpr const char* SnppMaxConnect = "SnppMaxConnect";
inline constexpr int SnppMaxConnectDefault = 100;

// Send page: whether a web message gets "  ip:" and the client's address after its text.
inline constexpr const char* SendPageAddressSuffix = "SendPageAddressSuffix";
inline constexpr bool SendPageAddressSuffixDefault = true;

// Administrator of the setup page (texts).
inline constexpr const char* AdmUser = "admUser";
inline constexpr const char* AdmUserDefault = "admin";
inline constexpr const char* AdmPsw = "admPsw";
inline constexpr const char* AdmPswDefault = "qom";

// The outgoing queue (integers; times in seconds).
inline constexpr const char* SendRetries = "SendRetries";
inline constexpr int SendRetriesDefault = 3;      // attempts after the first one fails
inline constexpr const char* SendRetryDelay = "SendRetryDelay";
inline constexpr int SendRetryDelayDefault = 30;  // before the first retry, doubled for each next
inline constexpr const char* RouteFailLimit = "RouteFailLimit";
inline constexpr int RouteFailLimitDefault = 5;   // link failures in a row before a route rests
inline constexpr const char* RouteRestTime = "RouteRestTime";
inline constexpr int RouteRestTimeDefault = 60;   // how long a route rests
inline constexpr const char* LeaseTime = "LeaseTime";
inline constexpr int LeaseTimeDefault = 600;      // how long a claimed message stays its route's
inline constexpr int LeaseTimeMin = 2;
inline constexpr int LeaseTimeMax = 86400;
inline constexpr const char* HeartbeatTime = "HeartbeatTime";
inline constexpr int HeartbeatTimeDefault = 10;   // between the heartbeats of this instance's routes
inline constexpr int HeartbeatTimeMin = 1;
inline constexpr int HeartbeatTimeMax = 600;
inline constexpr const char* InstanceName = "InstanceName"; // text; default the host name
inline constexpr const char* StoreUrl = "StoreUrl"; // text; a postgresql:// URL, empty: the SQLite file
inline constexpr const char* ReportWindow = "ReportWindow";
inline constexpr int ReportWindowDefault = 72;    // hours a status report looks back for its part

// Received messages and the events of every message.
inline constexpr const char* ReassemblyTimeout = "ReassemblyTimeout";
inline constexpr int ReassemblyTimeoutDefault = 3600; // seconds a concatenated message waits for its parts
inline constexpr const char* WebhookUrl = "WebhookUrl";       // text; empty: no webhook
inline constexpr const char* WebhookSecret = "WebhookSecret"; // text; the key of the signature
inline constexpr const char* WebhookTimeout = "WebhookTimeout";
inline constexpr int WebhookTimeoutDefault = 10;      // seconds one delivery may take
inline constexpr const char* ReceiveCommand = "ReceiveCommand"; // text; empty: none
inline constexpr const char* ReceiveCommandTime = "ReceiveCommandTime";
inline constexpr int ReceiveCommandTimeDefault = 30;  // seconds the receive command may run

// Routes 1 to 3: the stem followed by the route number in decimal, "GsmEn" + 2 = "GsmEn2".
inline constexpr const char* GsmEn = "GsmEn";
inline constexpr bool GsmEnDefault = false;
inline constexpr const char* GsmPhoneType = "GsmPhoneType";
inline constexpr int GsmPhoneTypeDefault = 0; // 0 Nokia (frames), 1 Siemens (AT commands)
inline constexpr const char* GsmPortStr = "GsmPortStr";
inline constexpr const char* GsmSmsc = "GsmSmsc";             // default empty
inline constexpr const char* GsmPhonePrefix = "GsmPhonePrefix"; // default empty
inline constexpr const char* GsmPin = "GsmPin"; // the SIM's PIN, 4 to 8 digits; default empty

inline constexpr int RouteCount = 3;

// Seconds between two tries to open a route's serial port that failed or was missing (integer).
inline constexpr const char* PortRetryTime = "PortRetryTime";
inline constexpr int PortRetryTimeDefault = 5;
// Exchanges in a row an AT phone leaves unanswered before its port is opened again (integer;
// 0: never).
inline constexpr const char* PhoneHangLimit = "PhoneHangLimit";
inline constexpr int PhoneHangLimitDefault = 5;
// Seconds a SIM is given to become ready after its PIN (integer).
inline constexpr const char* SimReadyTime = "SimReadyTime";
inline constexpr int SimReadyTimeDefault = 30;

// "GsmPortStr" and 2 give "GsmPortStr2".
inline std::string RouteKey(const char* Stem, int Route) { return Stem + std::to_string(Route); }

// Route 2's default mode string is "COM2 baud=19200".
inline std::string GsmPortStrDefault(int Route) { return "COM" + std::to_string(Route) + " baud=19200"; }

// Bounds on what one client may hold (integers, seconds unless said).
inline constexpr const char* HttpRequestTime = "HttpRequestTime"; // request line and headers
inline constexpr int HttpRequestTimeDefault = 10;
inline constexpr const char* SnppLineTime = "SnppLineTime"; // each command or DATA line
inline constexpr int SnppLineTimeDefault = 10;
inline constexpr const char* RouteWaitTime = "RouteWaitTime"; // a sender's wait for a busy route
inline constexpr int RouteWaitTimeDefault = 60;
inline constexpr const char* SnppMaxMessage = "SnppMaxMessage"; // bytes of one SNPP page's text
inline constexpr int SnppMaxMessageDefault = 1024;

// A SIM's PIN as GsmPin<n> holds it: 4 to 8 decimal digits.
inline bool IsSimPin(std::string_view Text)
{
    return Text.size() >= 4 && Text.size() <= 8 && Text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "GsmPin1" to "GsmPin3": a setting that holds a PIN, never to be shown.
inline bool IsSimPinKey(std::string_view Name)
{
    for (int n = 1; n <= RouteCount; ++n)
        if (Name == RouteKey(GsmPin, n))
            return true;
    return false;
}

// The HTTP API and the pages' protection.
inline constexpr const char* ApiMaxBody = "ApiMaxBody"; // bytes of one JSON request body (integer)
inline constexpr int ApiMaxBodyDefault = 1024 * 1024;
inline constexpr const char* MetricsToken = "MetricsToken"; // text; empty: /metrics needs none
inline constexpr const char* SendPageAuth = "SendPageAuth"; // "none" or "admin" (text)
inline constexpr const char* SendPageAuthDefault = "none";
inline constexpr const char* SendPageAuthAdmin = "admin"; // the administrator's Basic credentials
inline constexpr const char* HttpBindAddress = "HttpBindAddress"; // IPv4 text; empty: every address
// One API token per setting, the prefix followed by the token's name: "ApiToken.shop". Its
// value is the token's SHA-256 in hex, then " N/min" when its rate is limited.
inline constexpr const char* ApiTokenKeyPrefix = "ApiToken.";

} // namespace Settings
