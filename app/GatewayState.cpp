#include "app/GatewayState.h"

TApp& App()
{
    // Never destroyed: connection and check threads still use it while the process ends.
    static TApp* app = new TApp;
    return *app;
}
