/*
 * Packs the whole link state into one 64-bit atomic word, so a reader gets all fields from the
 * same moment without a lock. AfterLinkEvent works out the next snapshot from the present one and
 * an event, and Apply swaps it in. A SIM stop is final: no event leads out of it, and port changes
 * only switch between its open and closed forms.
 */
#include "phone/PhoneLink.h"

namespace {

using S = TLinkState;

// The word: the opening in bits 0-31, the state in 32-39, the SIM stop in 40-47, Sending in
// bit 48, NeedsConnect in bit 49.
constexpr int StateShift = 32;
constexpr int StopShift = 40;
constexpr uint64_t SendingBit = uint64_t{1} << 48;
constexpr uint64_t NeedsConnectBit = uint64_t{1} << 49;
constexpr uint64_t ByteMask = 0xFF;
constexpr uint64_t OpeningMask = 0xFFFF'FFFF;

// Opening 3 with a state of value 2 and nothing else set gives 0x2'0000'0003. The casts to uint8_t
// keep each enum inside its own byte.
uint64_t Pack(const TLinkSnapshot& Link)
{
    return uint64_t{Link.Opening} | uint64_t{static_cast<uint8_t>(Link.State)} << StateShift |
           uint64_t{static_cast<uint8_t>(Link.SimStop)} << StopShift | (Link.Sending ? SendingBit : 0) |
           (Link.NeedsConnect ? NeedsConnectBit : 0);
}

TLinkSnapshot Unpack(uint64_t Word)
{
    return {static_cast<S>(Word >> StateShift & ByteMask), static_cast<TSimStop>(Word >> StopShift & ByteMask),
            static_cast<uint32_t>(Word & OpeningMask), (Word & SendingBit) != 0, (Word & NeedsConnectBit) != 0};
}

bool Stopped(S State)
{
    return State == S::SimStoppedClosed || State == S::SimStopped;
}

// The state of the same standing with the port open, or closed.
S WithPort(S State, bool Open)
{
    switch (State) {
    // Connected does not survive a port change: even an opening gives Opened, so a new connect is
    // needed.
    case S::Closed:
    case S::Opened:
    case S::Connected: return Open ? S::Opened : S::Closed;
    case S::HungClosed:
    case S::Hung: return Open ? S::Hung : S::HungClosed;
    case S::SimStoppedClosed:
    case S::SimStopped: return Open ? S::SimStopped : S::SimStoppedClosed;
    }
    return S::Closed;
}

// A connect that began on the current opening, with the port still open, connects it; any
// other answered connect still ends a hang.
S AfterAnswer(const TLinkSnapshot& Now, uint32_t Opening)
{
    if (Stopped(Now.State))
        return Now.State;
    // A connect begun on opening 4 and answered after the port was reopened as 5 gives Opened, not
    // Connected.
    if (Now.PortOpen() && Opening == Now.Opening)
        return S::Connected;
    return WithPort(S::Closed, Now.PortOpen());
}

} // namespace

const char* LinkStateName(TLinkState State)
{
    switch (State) {
    case S::Closed: return "closed";
    case S::Opened: return "opened";
    case S::Connected: return "connected";
    case S::HungClosed: return "hung, closed";
    case S::Hung: return "hung";
    case S::SimStoppedClosed: return "stopped by its SIM, closed";
    case S::SimStopped: return "stopped by its SIM";
    }
    return "?";
}

bool TLinkSnapshot::PortOpen() const
{
    // WithPort leaves an open state such as Hung as it is and changes a closed one, HungClosed to
    // Hung. Connected is named apart because WithPort turns it into Opened.
    return State == S::Connected || WithPort(State, true) == State;
}

TLinkSnapshot AfterLinkEvent(const TLinkSnapshot& Now, const TLinkEvent& Event)
{
    TLinkSnapshot next = Now;
    switch (Event.Change) {
    case TLinkChange::PortOpened:
        next.State = WithPort(Now.State, true);
        // The new number lets AfterAnswer tell a late answer from an earlier opening.
        ++next.Opening;
        break;
    case TLinkChange::PortClosed:
        next.State = WithPort(Now.State, false);
        break;
    case TLinkChange::PhoneHung:
        // Goes straight to a closed state, with no PortClosed needed first.
        next.State = Stopped(Now.State) ? S::SimStoppedClosed : S::HungClosed;
        break;
    case TLinkChange::ConnectAnswered:
        next.State = AfterAnswer(Now, Event.Opening);
        break;
    case TLinkChange::SimStopped:
        // The first stop's reason is kept; later ones change nothing.
        if (Stopped(Now.State) || Event.Stop == TSimStop::None)
            break;
        next.State = WithPort(S::SimStopped, Now.PortOpen());
        next.SimStop = Event.Stop;
        break;
    case TLinkChange::SendBegun:
        next.Sending = true;
        break;
    case TLinkChange::SendEnded:
        next.Sending = false;
        break;
    }
    return next;
}

TPhoneLink::TPhoneLink(bool NeedsConnect) : Word(Pack({.NeedsConnect = NeedsConnect})) {}

TLinkSnapshot TPhoneLink::Now() const
{
    return Unpack(Word.load());
}

TLinkSnapshot TPhoneLink::Apply(const TLinkEvent& Event)
{
    uint64_t seen = Word.load();
    TLinkSnapshot next;
    // When another thread changed the word meanwhile, the exchange fails and loads the new value
    // into seen, and the event is worked out again on that, so neither change is lost.
    // AfterLinkEvent has no side effects, which makes the repeat harmless.
    do
        next = AfterLinkEvent(Unpack(seen), Event);
    while (!Word.compare_exchange_weak(seen, Pack(next)));
    return next;
}
