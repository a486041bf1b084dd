/*
 * Matches a line against a command word and extracts its argument.
 */
#include "snpp/SnppLine.h"

namespace {

// Without the cast, bytes from 0x80 up would count as blanks where char is signed.
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= 0x20; }

char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }

} // namespace

bool IsSnppCommand(std::string_view Line, std::string_view Word)
{
    size_t first = 0;
    size_t last = Line.size();
    while (first < last && IsBlank(Line[first]))
        ++first;
    while (last > first && IsBlank(Line[last - 1]))
        --last;
    if (last - first < Word.size())
        return false;
    // Only the line is upper-cased, so Word must be given in capitals.
    for (size_t i = 0; i < Word.size(); ++i)
        if (AsciiUpper(Line[first + i]) != Word[i])
            return false;
    return true;
}

std::string SnppArgument(std::string_view Line)
{
    const size_t space = Line.find(' ');
    return space == std::string_view::npos ? std::string() : std::string(Line.substr(space + 1));
}
