#pragma once
#include <cstdint>
#include <string>

// What the menus hand to the desktop's default handler.

// The maker's addresses shown on the State tab and opened from the Help menu.
inline constexpr const char* MakerHomePage = "https://harrowmede.example/qarn/";
inline constexpr const char* MakerSupport = "support@harrowmede.example";
inline constexpr const char* ManualAddress = "https://harrowmede.example/qarn/manual/";

// The gateway's own site on this machine: "http://127.0.0.1:8080".
std::string LocalServerAddress(int Port);

// A page that must not come from a browser's cache: the address, Page and the tick count as
// eight upper-case hexadecimal digits, "http://127.0.0.1:8080/state.htm?mode=1&tm=0001E240".
std::string UncachedPage(int Port, const char* Page, uint32_t TickCount);
