/*
 * Carries out the main thread's two duties for a host, the per-second housekeeping and the
 * handling of one queued message, both working on the shared gateway state.
 */
#include "app/MainLoop.h"

#include "app/GatewayState.h"
#include "app/Host.h"
#include "app/GatewayStatus.h"
#include "app/Restart.h"
#include "app/ServiceNotifier.h"
#include "platform/Clock.h"

void TickOneSecond(TGatewayState& State)
{
    State.LastTickTime.store(NowMs());
    State.StatSent.Tick();
    State.StatNotSent.Tick();
    State.StatHttpRequests.Tick();
    State.StatSnppRequests.Tick();
    State.StatReceived.Tick();
    if (State.Service)
        State.Service->Tick(RouteStates(State.Routes));
}

void DispatchMainMessage(THost& Host, TGatewayState& State, const TMainMessage& Message)
{
    switch (Message.Type) {
    case TMainMessage::Kind::TrayPicture:
        Host.SetTrayState(Message.Picture);
        return;
    case TMainMessage::Kind::RestartInPlace:
        // Told before the restart, because a successful one never comes back here; Ready below is
        // reached only when the exec failed.
        if (State.Service)
            State.Service->Reloading();
        RestartInPlace(*State.Restarter);
        // Still this image: the new one did not run.
        if (State.Service)
            State.Service->Ready();
        return;
    }
}
