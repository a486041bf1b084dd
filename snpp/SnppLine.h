#pragma once
#include <string>
#include <string_view>

// How a received line (without its CR LF) is read as a command.

// True when the line, less leading and trailing blanks (bytes 0x00 to 0x20), begins with
// Word in any letter case: "page 123" and "PAGEANT 123" are both PAGE.
bool IsSnppCommand(std::string_view Line, std::string_view Word);

// Everything after the first space, blanks kept: "PAGE  123" gives " 123"; "SEND" gives "".
std::string SnppArgument(std::string_view Line);
