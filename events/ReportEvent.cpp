#include "events/ReportEvent.h"

#include <cstdio>

#include "app/GatewayState.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "events/Colors.h"
#include "ui/Terminal.h"

namespace {

// How one kind of event looks in the terminal view and whether it reaches the log.
struct TKindLook {
    int Kind;
    TColor Background;
    TColor TextColor;
    bool Logged;
    TColor LogColor;
};

constexpr TKindLook KindLooks[] = {
    {KindState, SystemWindow, clNavy, true, clNavy},
    {KindInfo, SystemWindow, clNavy, false, 0},
    {KindPhoneOk, clGreen, clBlack, true, clGreen},
    {KindAtPhoneProblem, clCream, clDarkRed, true, clSteelBlue},
    {KindPhoneFailure, clCream, clRed, true, clRed},
    {KindRequest, SystemWindow, clBlue, false, 0},
    {KindNotFound, clPaleBlue, clDarkRed, true, clSteelBlue},
    {KindError, SystemWindow, clRed, true, clRed},
};
constexpr TKindLook OtherKindLook{0, SystemWindow, clBlack, true, clBlack};

const TKindLook& LookOf(int Kind)
{
    for (const TKindLook& look : KindLooks)
        if (look.Kind == Kind)
            return look;
    return OtherKindLook;
}

// "hh:nn:ss " of the last timer tick.
std::string TickStamp()
{
    const TLocalTime t = ToLocalTime(App().LastTickTime.load());
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", t.Hour, t.Minute, t.Second);
    return stamp;
}

} // namespace

void ReportEvent(int Kind, const std::string& Text)
{
    const TKindLook& look = LookOf(Kind);
    if (TTerminal* terminal = App().Terminal)
        terminal->AddLine(look.Background, look.TextColor, TickStamp() + Text);
    if (TEventLog* log = App().EventLog; log != nullptr && look.Logged)
        log->AddEvent(look.LogColor, Text);
}
