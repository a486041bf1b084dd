/*
 * Carries bytes between the phone and a pseudo-terminal at the pace of a serial line. Receive
 * notes when its bytes would have arrived; Reply and Echo share Send, which sleeps until its bytes
 * would have gone out and then writes.
 */
#include "SimLine.h"

#include <algorithm>
#include <thread>

TSimLine::TSimLine(TPseudoTerminal& PseudoTerminal, int LineBaud, int DelayMs)
    : Terminal(PseudoTerminal), Baud(LineBaud), SlowMs(DelayMs)
{
}

TSimLine::TClock::duration TSimLine::LineTime(size_t Bytes) const
{
    if (Baud <= 0)
        return {};
    return std::chrono::duration_cast<TClock::duration>(std::chrono::duration<double>(10.0 * static_cast<double>(Bytes) / Baud));
}

std::string TSimLine::Receive(int TimeoutMs)
{
    if (!Terminal.WaitReadable(TimeoutMs))
        return {};
    char buffer[4096];
    const size_t got = Terminal.Read(buffer, sizeof buffer).ValueOr(0);
    if (got == 0)
        return {};
    ReceivedUntil = std::max(ReceivedUntil, TClock::now()) + LineTime(got);
    return std::string(buffer, got);
}

void TSimLine::Reply(std::string_view Bytes)
{
    if (SlowMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(SlowMs));
    Send(Bytes);
}

void TSimLine::Echo(std::string_view Bytes)
{
    Send(Bytes);
}

void TSimLine::Send(std::string_view Bytes)
{
    if (Bytes.empty())
        return;
    // Starts from the latest of earlier output, received input and now; at 9600 baud, 96 bytes add
    // 100 ms.
    SentUntil = std::max({SentUntil, ReceivedUntil, TClock::now()}) + LineTime(Bytes.size());
    std::this_thread::sleep_until(SentUntil);
    (void)Terminal.Write(Bytes.data(), Bytes.size());
}
