/*
 * Grows a buffer byte by byte and tells after each one whether the terminator is complete or the
 * limit is reached.
 */
#include "net/LineScanner.h"

#include <cassert>

TLineScanner::TLineScanner(std::string_view Terminator, size_t MaxLength)
    : Terminator(Terminator), MaxLength(MaxLength)
{
    // Any string ends with an empty terminator, so the first byte would count as Found.
    assert(!Terminator.empty() && MaxLength > 0);
}

TLineScanner::TStep TLineScanner::Add(char Byte)
{
    Collected.push_back(Byte);
    // Tested before the length, so a terminator completed by the last allowed byte still counts.
    if (Collected.ends_with(Terminator))
        return TStep::Found;
    return Collected.size() >= MaxLength ? TStep::Overflow : TStep::More;
}

const char* LineScannerStepName(TLineScanner::TStep Step)
{
    switch (Step) {
    case TLineScanner::TStep::More:
        return "more";
    case TLineScanner::TStep::Found:
        return "found";
    case TLineScanner::TStep::Overflow:
        return "overflow";
    }
    return "?";
}
