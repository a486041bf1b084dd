#include "app/MainLoop.h"

#include "app/GatewayState.h"
#include "app/Host.h"
#include "app/Restart.h"
#include "platform/Clock.h"

void TickOneSecond()
{
    TGatewayState& app = App();
    app.LastTickTime.store(NowMs());
    app.StatSent.Tick();
    app.StatNotSent.Tick();
    app.StatHttpRequests.Tick();
    app.StatSnppRequests.Tick();
    app.StatReceived.Tick();
}

void DispatchMainMessage(THost& Host, const TMainMessage& Message)
{
    switch (Message.Type) {
    case TMainMessage::Kind::TrayPicture:
        Host.SetTrayState(Message.Picture);
        return;
    case TMainMessage::Kind::RestartInPlace:
        RestartInPlace();
        return;
    }
}
