#pragma once
#include <string_view>

// Fixed texts of the web site that the program writes itself.
namespace SiteTexts {

inline constexpr std::string_view PageSuffix = ".htm";
inline constexpr std::string_view Placeholder = "#includevar";
// Its form data carries the administrator's login and password: never reported.
inline constexpr std::string_view SetupPage = "setup.htm";
// A handler that refused the client's credentials sets this StatusCode; the dispatcher then
// reports "127.0.0.1 - setup.htm login refused" as an error instead of the request served.
inline constexpr int LoginRefusedStatus = 401;
inline constexpr std::string_view LoginRefused = " login refused";

// "<HTML><HEAD><TITLE>Qarn Harrowmede sms gateway</TITLE></HEAD><BODY>...</BODY></HTML>"
inline constexpr std::string_view DocumentStart = "<HTML><HEAD><TITLE>Qarn Harrowmede sms gateway</TITLE></HEAD><BODY>";
inline constexpr std::string_view DocumentEnd = "</BODY></HTML>";
// Body text of the not-found page: File: "x.htm" not found
inline constexpr std::string_view NotFoundStart = "File: \"";
inline constexpr std::string_view NotFoundEnd = "\" not found";

// The state page's words for a route whose port is open, and its rows of what the route did last.
inline constexpr std::string_view Started = "started";
inline constexpr std::string_view WaitingForPort = "waiting for the port";
inline constexpr std::string_view NoAnswer = "no answer from the phone";
inline constexpr std::string_view Never = "never";
inline constexpr const char* LastSentRow = "Last sent";
inline constexpr const char* LastReceivedRow = "Last received";
inline constexpr const char* LastErrorRow = "Last error";
// The rows of a route's queue, after those: how many queued messages its prefixes cover, and
// how long the oldest of them has waited.
inline constexpr const char* QueueLengthRow = "Queue length";
inline constexpr const char* OldestQueuedRow = "Oldest queued";
inline constexpr std::string_view QueueEmpty = "none";
// With instances sharing the store, a row per instance after those: "Instance west (down)",
// and in each route's column "connected<br>COM1<br>Queue: 3", or "off".
inline constexpr std::string_view InstanceRow = "Instance ";
inline constexpr std::string_view ThisInstance = " (this gateway)";
inline constexpr std::string_view InstanceDown = " (down)";
inline constexpr std::string_view InstanceQueue = "<br>Queue: ";

// The log page: "qarn.3.htm, 120 rows, newest first" and "Newer Page 2 of 3 Older".
inline constexpr std::string_view LogRowsNewestFirst = " rows, newest first";
inline constexpr std::string_view LogPage = "Page ";
inline constexpr std::string_view LogOf = " of ";
inline constexpr std::string_view LogNewer = "Newer";
inline constexpr std::string_view LogOlder = "Older";
inline constexpr std::string_view MessagesNewest = "Newest";
inline constexpr std::string_view MessagesShown = " messages, newest first";

} // namespace SiteTexts
