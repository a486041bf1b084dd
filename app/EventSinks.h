#pragma once
#include "events/ReportEvent.h"

struct TGatewayState;

// The gateway's event sinks over State: the terminal view's AddLine, the event log once
// start-up has opened it, and the last tick's time as the stamp.
TEventSinks GatewayEventSinks(TGatewayState& State);
