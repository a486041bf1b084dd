#include "net/LineScanner.h"

#include <cassert>

TTerminatorScan::TTerminatorScan(std::string_view Terminator, size_t MaxLength)
    : Terminator(Terminator), MaxLength(MaxLength)
{
    assert(!Terminator.empty() && MaxLength > 0);
}

TTerminatorScan::TStep TTerminatorScan::Add(char Byte)
{
    Collected.push_back(Byte);
    if (Collected.ends_with(Terminator))
        return TStep::Found;
    return Collected.size() >= MaxLength ? TStep::Overflow : TStep::More;
}

const char* TerminatorScanStepName(TTerminatorScan::TStep Step)
{
    switch (Step) {
    case TTerminatorScan::TStep::More:
        return "more";
    case TTerminatorScan::TStep::Found:
        return "found";
    case TTerminatorScan::TStep::Overflow:
        return "overflow";
    }
    return "?";
}
