#include "app/MainLoop.h"

#include "app/GatewayState.h"
#include "app/Host.h"
#include "app/Restart.h"
#include "platform/Clock.h"

void TickOneSecond(TGatewayState& State)
{
    State.LastTickTime.store(NowMs());
    State.StatSent.Tick();
    State.StatNotSent.Tick();
    State.StatHttpRequests.Tick();
    State.StatSnppRequests.Tick();
    State.StatReceived.Tick();
}

void DispatchMainMessage(THost& Host, TGatewayState& State, const TMainMessage& Message)
{
    switch (Message.Type) {
    case TMainMessage::Kind::TrayPicture:
        Host.SetTrayState(Message.Picture);
        return;
    case TMainMessage::Kind::RestartInPlace:
        RestartInPlace(*State.Restarter);
        return;
    }
}
