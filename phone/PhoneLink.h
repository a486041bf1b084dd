#pragma once
#include <atomic>
#include <cstdint>

#include "phone/SimStop.h"

// Where a phone's link stands. The port is open or closed in each pair; a hang and a SIM stop
// outlast the port's closing and opening, a connect does not.
enum class TLinkState : uint8_t {
    Closed,           // not open: not yet, its opening failed, or it was lost; opened every PortRetryMs
    Opened,           // open, no connect answered since it opened: a route for the send page
    Connected,        // open, and a connect begun on this opening was answered
    HungClosed,       // the phone was silent for its hang limit: closed, and opened again at once
    Hung,             // open again after a hang, no connect answered since: no route
    SimStoppedClosed, // the SIM stopped the route (SimStop says why), and the port is closed
    SimStopped,       // the same, the port open: nothing is tried until the settings change
};
const char* LinkStateName(TLinkState State);

// What moves a phone's link: the port's worker opens and closes it, the AT protocol finds it
// hung, a connect is answered or stopped by the SIM, a send holds the phone or lets it go.
enum class TLinkChange : uint8_t {
    PortOpened,
    PortClosed,
    PhoneHung,
    ConnectAnswered, // Opening: the opening the connect began on
    SimStopped,      // Stop: why
    SendBegun,
    SendEnded,
};

struct TLinkEvent {
    TLinkChange Change = TLinkChange::PortClosed;
    uint32_t Opening = 0;
    TSimStop Stop = TSimStop::None;
};

// The phone's link read at one moment, whole.
struct TLinkSnapshot {
    TLinkState State = TLinkState::Closed;
    TSimStop SimStop = TSimStop::None; // the reason of a SIM stop; set once, never cleared
    uint32_t Opening = 0;              // times the port was opened: a new one wants a connect
    bool Sending = false;              // a send holds the phone; AT operations answer Busy
    bool NeedsConnect = true;          // fixed per phone: an AT phone, set up only once connected

    bool operator==(const TLinkSnapshot&) const = default;

    bool PortOpen() const;
    bool Hung() const { return State == TLinkState::HungClosed || State == TLinkState::Hung; }
    // Open, answering, and not stopped by its SIM: a route to send through.
    bool Usable() const { return State == TLinkState::Opened || State == TLinkState::Connected; }
    // Usable, and an AT phone connected since its port last opened (echo off, the SIM unlocked,
    // PDU mode): before that a modem may still be in text mode, where a submit's length reads
    // as a number. A frame phone's receiver connects by itself. The queue sends only through
    // such a phone.
    bool SetUp() const { return State == TLinkState::Connected || (State == TLinkState::Opened && !NeedsConnect); }
};

// The link after Event: the one place its transitions are made.
TLinkSnapshot AfterLinkEvent(const TLinkSnapshot& Now, const TLinkEvent& Event);

// A phone's link in one atomic word: any thread reads it whole (Now) and moves it by an event
// (Apply), never half of one.
class TPhoneLink {
public:
    explicit TPhoneLink(bool NeedsConnect);

    TLinkSnapshot Now() const;
    // The link after Event.
    TLinkSnapshot Apply(const TLinkEvent& Event);

private:
    std::atomic<uint64_t> Word;
};

// Holds the phone for a send: Sending from its making to its end.
class TSendHold {
public:
    explicit TSendHold(TPhoneLink& Link) : Link(Link) { Link.Apply({TLinkChange::SendBegun}); }
    ~TSendHold() { Link.Apply({TLinkChange::SendEnded}); }
    TSendHold(const TSendHold&) = delete;
    TSendHold& operator=(const TSendHold&) = delete;

private:
    TPhoneLink& Link;
};
