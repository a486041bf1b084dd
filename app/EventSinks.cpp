/*
 * Ties event reporting to the gateway's state through lambdas. They keep a reference to State,
 * which must therefore outlive the sinks.
 */
#include "app/EventSinks.h"

#include "app/GatewayState.h"
#include "events/EventLog.h"
#include "ui/Terminal.h"

TEventSinks GatewayEventSinks(TGatewayState& State)
{
    TEventSinks sinks;
    if (TTerminal* terminal = State.Terminal)
        sinks.Show = [terminal](TColor Background, TColor TextColor, const std::string& Line,
                                TEventSeverity Severity) {
            terminal->AddLine(Background, TextColor, Line, Severity);
        };
    // The log is looked up for each event, so one opened later is used without new sinks.
    sinks.Log = [&State](TColor Color, const std::string& Text) {
        if (TEventLog* log = State.EventLog.load())
            log->AddEvent(Color, Text);
    };
    sinks.LastTick = [&State] { return State.LastTickTime.load(); };
    return sinks;
}
