#pragma once
#include <cstdint>
#include <string>

// What the menus hand to the desktop's default handler.

// The maker's addresses shown on the State tab.
inline constexpr const char* MakerHomePage = "https://harrowmede.example/qarn/";
inline constexpr const char* MakerSupport = "support@harrowmede.example";

// The gateway's own site on this machine: "http://127.0.0.1:8080".
std::string LocalServerAddress(int Port);

// The Help menu's pages: the gateway's built-in help, "http://127.0.0.1:8080/help.htm", and
// its About section (the maker's items), "http://127.0.0.1:8080/help.htm#about".
std::string HelpPage(int Port);
std::string HelpAboutSection(int Port);

// A page that must not come from a browser's cache: the address, Page and the tick count as
// eight upper-case hexadecimal digits, "http://127.0.0.1:8080/state.htm?mode=1&tm=0001E240".
std::string UncachedPage(int Port, const char* Page, uint32_t TickCount);
