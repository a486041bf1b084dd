#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// What a route of an instance is doing, as its heartbeat tells the others.
enum class TRouteBeatState {
    Connected, // its phone is connected and its dispatcher claims
    Off,       // disabled, or its phone is not connected
    Resting,   // connected, but it stopped claiming after link failures in a row
};

// "connected", "off", "resting": the words the store keeps and the API shows.
const char* RouteBeatStateName(TRouteBeatState State);
// The state a stored word names; EStoreError for a word no state has.
TRouteBeatState StoredRouteBeatState(std::string_view Name);

// One route of one instance at its last heartbeat; texts are UTF-8.
struct TRouteBeat {
    std::string Instance;
    int Route = 1;
    std::string Device; // the port it opens: "COM1", "/dev/ttyUSB0"
    TRouteBeatState State = TRouteBeatState::Off;
    bool Enabled = false;
    bool Connected = false;
    std::string Phone;
    std::string Operator;
    std::string Signal;
    std::string Battery;
    std::string Prefixes;
    int64_t Queued = 0; // queued messages its prefixes cover
    std::string LastError;
    int64_t BeatMs = 0;      // when it was written
    int64_t BeatEveryMs = 0; // how often its instance writes one
};

// The heartbeat table's columns, in the order both stores write and read them.
inline constexpr const char* RouteBeatColumns =
    "instance, route, device, state, enabled, connected, phone, network, signal_reading, battery_reading, prefixes, "
    "queued, last_error, beat_ms, beat_every_ms";

// Heartbeats missed before an instance counts as down.
inline constexpr int MissedBeatsForDown = 3;

// Has Beat's instance missed MissedBeatsForDown heartbeats by NowMs?
bool InstanceIsDown(const TRouteBeat& Beat, int64_t NowMs);
