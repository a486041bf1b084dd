/*
 * Delays logins by address through a map of recent failures. Attempt books a wait with Reserve,
 * sleeps, runs the check and hands the outcome to Record; Reserve and Record each take Lock, while
 * Forget and Sweep rely on their caller holding it.
 */
#include "auth/LoginThrottle.h"

#include <algorithm>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto Window = 1min;
constexpr size_t FreeFailures = 5;
constexpr auto FirstWait = 1s;
constexpr auto LongestWait = 30s;
// Addresses kept before the ones without recent failures are dropped.
constexpr size_t SweepAbove = 1024;

} // namespace

void TLoginThrottle::Forget(TPeer& Peer, TClock::time_point Now)
{
    while (!Peer.Failures.empty() && Now - Peer.Failures.front() >= Window)
        Peer.Failures.pop_front();
}

void TLoginThrottle::Sweep(TClock::time_point Now)
{
    for (auto peer = Peers.begin(); peer != Peers.end();) {
        Forget(peer->second, Now);
        // An address with a booked wait still running stays, or later attempts would lose their
        // place in the queue.
        const bool idle = peer->second.Failures.empty() && peer->second.NextFree <= Now;
        peer = idle ? Peers.erase(peer) : std::next(peer);
    }
}

TLoginThrottle::TClock::duration TLoginThrottle::Reserve(const std::string& Address, TClock::time_point Now)
{
    const std::lock_guard guard(Lock);
    const auto found = Peers.find(Address);
    if (found == Peers.end())
        return TClock::duration::zero();
    TPeer& peer = found->second;
    Forget(peer, Now);
    if (peer.Failures.size() < FreeFailures)
        return TClock::duration::zero();
    // 5 failures wait 1 s, 6 wait 2 s, 9 wait 16 s; 10 or more give 32 s, cut to 30. The cap also
    // keeps the shift small.
    const size_t doublings = std::min<size_t>(peer.Failures.size() - FreeFailures, 5);
    const TClock::duration wait = std::min<TClock::duration>(FirstWait * (1 << doublings), LongestWait);
    peer.NextFree = std::max(Now, peer.NextFree) + wait;
    return peer.NextFree - Now;
}

bool TLoginThrottle::Attempt(const std::string& Address, const std::function<bool()>& Check)
{
    // The sleep and Check run without Lock, so a waiting address holds up no other.
    std::this_thread::sleep_for(Reserve(Address, TClock::now()));
    const bool succeeded = Check();
    Record(Address, succeeded, TClock::now());
    return succeeded;
}

void TLoginThrottle::Record(const std::string& Address, bool Succeeded, TClock::time_point Now)
{
    const std::lock_guard guard(Lock);
    if (Succeeded) {
        Peers.erase(Address);
        return;
    }
    if (Peers.size() > SweepAbove)
        Sweep(Now);
    Peers[Address].Failures.push_back(Now);
}
