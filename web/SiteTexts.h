#pragma once
#include <string_view>

// Fixed texts of the web site that the program writes itself.
namespace SiteTexts {

inline constexpr std::string_view PageSuffix = ".htm";
inline constexpr std::string_view Placeholder = "#includevar";
// Its form data carries the administrator's login and password: never reported.
inline constexpr std::string_view SetupPage = "setup.htm";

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

} // namespace SiteTexts
