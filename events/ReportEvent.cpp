#include "events/ReportEvent.h"

#include <cstdio>

#include "platform/Clock.h"
#include "platform/CriticalSection.h"

namespace {

// How one kind of event looks in the terminal view and whether it reaches the log.
struct TKindLook {
    int Kind;
    TColor Background;
    TColor TextColor;
    bool Logged;
    TColor LogColor;
    TEventSeverity Severity;
};

constexpr TKindLook KindLooks[] = {
    {KindState, SystemWindow, clNavy, true, clNavy, TEventSeverity::Notice},
    {KindInfo, SystemWindow, clNavy, false, 0, TEventSeverity::Notice},
    {KindPhoneOk, clGreen, clBlack, true, clGreen, TEventSeverity::Notice},
    {KindAtPhoneProblem, clCream, clDarkRed, true, clSteelBlue, TEventSeverity::Warning},
    {KindPhoneFailure, clCream, clRed, true, clRed, TEventSeverity::Error},
    {KindDelivery, SystemWindow, clGreen, true, clGreen, TEventSeverity::Notice},
    {KindRequest, SystemWindow, clBlue, false, 0, TEventSeverity::Notice},
    {KindNotFound, clPaleBlue, clDarkRed, true, clSteelBlue, TEventSeverity::Warning},
    {KindError, SystemWindow, clRed, true, clRed, TEventSeverity::Error},
};
constexpr TKindLook OtherKindLook{0, SystemWindow, clBlack, true, clBlack, TEventSeverity::Notice};

const TKindLook& LookOf(int Kind)
{
    for (const TKindLook& look : KindLooks)
        if (look.Kind == Kind)
            return look;
    return OtherKindLook;
}

// "hh:nn:ss " of the moment EpochMs.
std::string TickStamp(int64_t EpochMs)
{
    const TLocalTime t = ToLocalTime(EpochMs);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", t.Hour, t.Minute, t.Second);
    return stamp;
}

// Held while an event is delivered, so a replacement never races a delivery. Re-entrant: a
// sink that reports an event of its own does not deadlock. Never destroyed: threads still
// report while the process ends.
TCriticalSection& SinksLock()
{
    static auto* lock = new TCriticalSection;
    return *lock;
}

TEventSinks& Sinks()
{
    static auto* sinks = new TEventSinks;
    return *sinks;
}

} // namespace

void ReportEvent(int Kind, const std::string& Text)
{
    const TKindLook& look = LookOf(Kind);
    TLockGuard guard(SinksLock());
    const TEventSinks& sinks = Sinks();
    if (sinks.Show)
        sinks.Show(look.Background, look.TextColor, sinks.LastTick ? TickStamp(sinks.LastTick()) + Text : Text,
                   look.Severity);
    if (sinks.Log && look.Logged)
        sinks.Log(look.LogColor, Text);
}

void InstallEventSinks(TEventSinks Installed)
{
    TLockGuard guard(SinksLock());
    Sinks() = std::move(Installed);
}
