#include "app/GatewayState.h"

TGatewayState& App()
{
    // Never destroyed: connection and check threads still use it while the process ends.
    static TGatewayState* app = new TGatewayState;
    return *app;
}
