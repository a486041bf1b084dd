/*
 * Produces random modem lines from one seeded generator. Schedule, Line and Into all draw from it,
 * so a repeat needs the same order of calls as well as the same seed. The caller polls Due and may
 * wait WaitMs between polls; Due sets the next moment before it returns a line, while Into leaves
 * that schedule alone.
 */
#include "UnsolicitedNoise.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* Lines[] = {
    "\r\n+CMTI: \"SM\",1\r\n",
    "\r\n+CREG: 1\r\n",
    "\r\n+CREG: 5,\"00C3\",\"1A2B\"\r\n",
    "\r\n^RSSI: 17\r\n",
    "\r\nRING\r\n",
    "\r\n+CDS: 25\r\n07911326040000F006E70B911346610089F6208062917314082080629173140800\r\n",
};
constexpr int BoundariesPerLine = 4;
constexpr char LineEnd[] = "\r\n";

} // namespace

TUnsolicitedNoise::TUnsolicitedNoise(int Mean, int Seed) : MeanMs(Mean), Random(static_cast<unsigned>(Seed))
{
    Schedule();
}

void TUnsolicitedNoise::Schedule()
{
    // With noise off Next is never set, so Due and WaitMs test MeanMs before reading it.
    if (MeanMs < 0)
        return;
    std::uniform_int_distribution<int> gap(0, 2 * MeanMs);
    Next = TClock::now() + std::chrono::milliseconds(gap(Random));
}

std::string TUnsolicitedNoise::Line()
{
    std::uniform_int_distribution<size_t> pick(0, std::size(Lines) - 1);
    return Lines[pick(Random)];
}

std::string TUnsolicitedNoise::Due()
{
    if (MeanMs < 0 || TClock::now() < Next)
        return {};
    Schedule();
    return Line();
}

int TUnsolicitedNoise::WaitMs(int CapMs) const
{
    if (MeanMs < 0)
        return CapMs;
    // The cast drops fractions: with under a millisecond left this gives 0 while Due is still
    // empty.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(Next - TClock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, CapMs));
}

std::string TUnsolicitedNoise::Into(const std::string& Reply)
{
    if (MeanMs < 0)
        return Reply;
    std::uniform_int_distribution<int> chance(1, BoundariesPerLine);
    const auto maybe = [&] { return chance(Random) == 1 ? Line() : std::string(); };
    // Boundaries: the start of the reply and after each CR LF.
    std::string out = maybe();
    size_t from = 0;
    // A reply of "\r\nOK\r\n" has three boundaries, each with its own draw: the start, after the
    // first CR LF and after the last.
    for (size_t end = Reply.find(LineEnd); end != std::string::npos; end = Reply.find(LineEnd, from)) {
        out += Reply.substr(from, end + 2 - from);
        from = end + 2;
        out += maybe();
    }
    return out + Reply.substr(from);
}
