/*
 * Translates route states to and from their stored words and tells a silent instance by the age of
 * its last heartbeat.
 */
#include "store/RouteBeat.h"

#include <array>
#include <string>

#include "store/MessageStore.h"

namespace {

// A state left out here could be written but not read back: StoredRouteBeatState would throw for
// its word.
constexpr std::array<TRouteBeatState, 3> EveryState{TRouteBeatState::Connected, TRouteBeatState::Off,
                                                     TRouteBeatState::Resting};

} // namespace

const char* RouteBeatStateName(TRouteBeatState State)
{
    switch (State) {
    case TRouteBeatState::Connected: return "connected";
    case TRouteBeatState::Off: return "off";
    case TRouteBeatState::Resting: return "resting";
    }
    return "?";
}

TRouteBeatState StoredRouteBeatState(std::string_view Name)
{
    for (const TRouteBeatState state : EveryState)
        if (Name == RouteBeatStateName(state))
            return state;
    throw EStoreError("Message store: unknown route state '" + std::string(Name) + "'");
}

bool InstanceIsDown(const TRouteBeat& Beat, int64_t NowMs)
{
    // With a beat every 10000 ms, an age of 30000 still counts as up and 30001 as down.
    return NowMs - Beat.BeatMs > MissedBeatsForDown * Beat.BeatEveryMs;
}
