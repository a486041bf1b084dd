#include "app/ApiStartup.h"

#include "api/ApiContext.h"
#include "api/TokenBook.h"
#include "app/DispatchStartup.h"
#include "app/GatewayState.h"
#include "app/GatewayStatus.h"
#include "app/RouteBeats.h"
#include "storage/SettingsFile.h"
#include "storage/SettingsKeys.h"
#include "store/ChangeSignal.h"

const TApiContext* MakeApiContext(TGatewayState& State)
{
    auto* api = new TApiContext;
    api->Store = State.Store;
    api->Routes = &State.Routes;
    api->Tokens = new TTokenBook(State.ConfigFile->FileName());
    api->LoginThrottle = &State.LoginThrottle;
    api->HttpRequests = &State.StatHttpRequests;
    api->InstanceName = InstanceNameOf(*State.ConfigFile);
    // Read once here, so a later change of this setting does not reach the context, unlike the
    // tokens.
    api->MetricsToken = State.ConfigFile->ReadString(Settings::MetricsToken, "");
    api->Webhook = !State.ConfigFile->ReadString(Settings::WebhookUrl, "").empty();
    // Blocks the calling thread until start-up is done, so the thread that completes start-up must
    // not call it earlier.
    api->ServerLoad = [&State] {
        State.StartupDone.wait(false);
        const TServerStatus status = ServerStatus(State);
        return TServerLoad{status.Http.Connections, status.Snpp.Connections};
    };
    // OwnRoutes is dereferenced after the wait, not when the callback is made.
    api->InstanceRoutes = [&State](int64_t NowMs) {
        State.StartupDone.wait(false);
        return EveryInstanceRoutes(*State.OwnRoutes, NowMs);
    };
    api->Queued = [&State] {
        State.StartupDone.wait(false);
        State.QueueSignal->Notify();
    };
    return api;
}
