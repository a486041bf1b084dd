#pragma once
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "events/Colors.h"

// The bytes of the event log files (Windows-1251).

// The page head up to the table's title row, 593 bytes, no line break.
const std::string& LogHeader();
inline constexpr std::string_view LogFooter = "</table></body></html>";

// $00BBGGRR as "RRGGBB"; 0 and every value negative as a signed 32-bit number (system
// colours) give "000000". Navy $800000 -> "000080".
std::string HtmlColor(TColor Color);
// One table row ending in CR LF: date "dd.mm.yyyy", time "hh:nn:ss:zzz" and the escaped text,
// all three cells in Color. Its capacity leaves room for the footer behind it.
std::string LogRow(TColor Color, std::string_view Text, const TLocalTime& Time);
