#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "events/Colors.h"
#include "events/EventSeverity.h"

// Event kinds: they decide colours and whether an event reaches the event log.
enum : int {
    KindState = 1,          // server state at start-up, logged
    KindInfo = 11,          // start-up information, terminal only
    KindPhoneOk = 20,       // successful phone work
    KindAtPhoneProblem = 21,// problems polling a Siemens phone
    KindPhoneFailure = 22,    // sending refused or failed; Nokia polling problems
    KindDelivery = 23,      // a status report: what it matched and the states it moved
    KindRequest = 30,       // an HTTP request served, terminal only
    KindNotFound = 31,      // a requested file not found
    KindError = 100,        // errors
};

// The one way to report an event; callable from any thread, before or after the sinks exist.
// Text is in the program's 8-bit code page.
void ReportEvent(int Kind, const std::string& Text);

// Where reported events go; any of them may be empty. The program entry owns them: it
// installs them once on the main thread before any other thread runs, and they stay for the
// life of the process. Tests install their own and replace them.
struct TEventSinks {
    // A line of the terminal view in the kind's colours: the "hh:nn:ss " stamp and the text.
    std::function<void(TColor Background, TColor TextColor, const std::string& Line, TEventSeverity Severity)> Show;
    // A row of the event log, for the kinds that are logged: the log colour and the text.
    std::function<void(TColor Color, const std::string& Text)> Log;
    // Epoch milliseconds of the last one-second tick, whose time of day stamps the lines
    // shown; without it lines are shown unstamped.
    std::function<int64_t()> LastTick;
};

// Replaces the installed sinks. Thread-safe: it waits for the events being delivered, so once
// it returns no event reaches the sinks it replaced.
void InstallEventSinks(TEventSinks Sinks);
