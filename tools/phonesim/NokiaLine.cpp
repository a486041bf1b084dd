/*
 * Runs one loop that moves octets between a pseudo-terminal and the simulated phone. A pass waits
 * up to 5 ms for input, feeds what came to the phone and then writes what is due.
 */
#include "tools/phonesim/NokiaLine.h"

#include <array>

#include "platform/Clock.h"
#include "platform/PseudoTerminal.h"
#include "tools/phonesim/NokiaSim.h"

namespace {

constexpr int PumpStepMs = 5;

} // namespace

void PumpNokiaLine(TPseudoTerminal& Line, TNokiaSim& Sim, const std::atomic<bool>& Stop,
                   const std::function<void(std::span<const uint8_t>)>& OnInput)
{
    std::array<uint8_t, 512> chunk;
    while (!Stop.load()) {
        if (Line.WaitReadable(PumpStepMs)) {
            const long got = Line.Read(chunk.data(), chunk.size());
            if (got > 0) {
                const auto octets = std::span<const uint8_t>(chunk.data(), static_cast<size_t>(got));
                if (OnInput)
                    OnInput(octets);
                Sim.Feed(octets, NowMs());
            }
        }
        // Asked for even when nothing was read, because a delayed answer falls due later.
        const TOctets out = Sim.TakeOutput(NowMs());
        if (!out.empty())
            Line.Write(out.data(), out.size());
    }
}
