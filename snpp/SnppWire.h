#pragma once
#include <cstddef>
#include <string_view>

// The paging service's wire texts, byte for byte. Every reply goes out followed by CR LF.
namespace SnppWire {

inline constexpr std::string_view LineEnd = "\r\n";
// RecvUntil's maximum for one line, CR LF included: a line holds at most 3998 bytes.
inline constexpr size_t MaxLineLength = 4000;
// A page's text in bytes unless the server is told otherwise: the web form's limit.
inline constexpr size_t DefaultMaxMessage = 1024;

// Command words, recognised by the beginning of a trimmed line in any letter case.
inline constexpr std::string_view CmdLogin = "LOGI";
inline constexpr std::string_view CmdPage = "PAGE";
inline constexpr std::string_view CmdMessage = "MESS";
inline constexpr std::string_view CmdData = "DATA";
inline constexpr std::string_view CmdSend = "SEND";
inline constexpr std::string_view CmdQuit = "QUIT";
inline constexpr std::string_view CmdExit = "EXIT";
inline constexpr std::string_view CmdReset = "RESET";
inline constexpr std::string_view CmdActivate = "ACTIVATE";
inline constexpr std::string_view CmdDeactivate = "DEACTIVATE";

// The line that ends DATA input.
inline constexpr std::string_view DataEnd = ".";

// Greeting: "220 " + banner + " ready".
inline constexpr std::string_view GreetingStart = "220 ";
inline constexpr std::string_view GreetingEnd = " ready";
inline constexpr std::string_view AccessDenied = "500 Error, access denied";
inline constexpr std::string_view NotImplemented = "500 Error, Command Not Implemented";

inline constexpr std::string_view LoginAccepted = "250 Login Accepted";
inline constexpr std::string_view LoginRefused = "550 Error, Invalid LoginID or Password";

inline constexpr std::string_view PagerAccepted = "250 Pager ID Accepted";
inline constexpr std::string_view PagerInvalid = "550 Error, Invalid Pager ID";
inline constexpr std::string_view PagerNetworkError = "554 Failed (Network error), try again";
inline constexpr std::string_view TooManyRecipients = "552 Max Recipients Exceeded";

inline constexpr std::string_view MessageOk = "250 Message OK";
inline constexpr std::string_view MessageAlreadyEntered = "503 ERROR, Message Already Entered";
inline constexpr std::string_view MessageInvalid = "550 ERROR, Invalid Message";
inline constexpr std::string_view DataBegin = "354 Begin Input; End with <CRLF>'.'<CRLF>";

inline constexpr std::string_view Incomplete = "503 Error, Pager ID or Message Incomplete";
inline constexpr std::string_view SentOk = "250 Message Sent Successfully";
inline constexpr std::string_view SendTrafficOverrun = "554 Message Failed (Traffic overrun)";
inline constexpr std::string_view SendNetworkError = "554 Message Failed (Network error), try again";

inline constexpr std::string_view ResetOk = "250 RESET OK";

// "250 Number " + number + " activated" / " deactivated".
inline constexpr std::string_view NumberStart = "250 Number ";
inline constexpr std::string_view NumberActivated = " activated";
inline constexpr std::string_view NumberDeactivated = " deactivated";
inline constexpr std::string_view DatabaseError = "554 Database error occured, try again";

} // namespace SnppWire
