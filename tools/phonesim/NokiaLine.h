#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

class TPseudoTerminal;
class TNokiaSim;

// Carries octets between the pseudo-terminal the gateway talks to and the simulated phone
// until Stop is set: what the gateway writes goes to the phone (and to OnInput when given),
// what the phone has due goes out within a few milliseconds.
void PumpNokiaLine(TPseudoTerminal& Line, TNokiaSim& Sim, const std::atomic<bool>& Stop,
                   const std::function<void(std::span<const uint8_t>)>& OnInput = {});
