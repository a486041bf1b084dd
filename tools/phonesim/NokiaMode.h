#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "SimMode.h"

class TNokiaSim;

// What the line pump reports besides moving octets.
struct TNokiaPumpHooks {
    std::function<void(std::span<const uint8_t>)> OnInput; // octets the gateway wrote
    std::function<void(const std::string&)> OnNote;        // the phone's notes (authentication)
};

// Carries octets between the line and the simulated phone until Stop is set; what the phone
// has due goes out within a few milliseconds.
void PumpNokia(TNokiaSim& Sim, TSimLine& Line, const std::atomic<bool>& Stop, const TNokiaPumpHooks& Hooks = {});

// The frame-protocol phone: --silent answers nothing at all, --slow MS delays every answer,
// --no-ack, --no-reply and --corrupt-checksums switch on the other faults. Notes go to
// standard output.
int RunNokia(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop);
