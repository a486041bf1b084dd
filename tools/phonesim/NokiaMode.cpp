/*
 * Runs the simulated phone on a line. RunNokia turns the command options into the phone's
 * configuration and faults, then hands it to PumpNokia, which loops until Stop is set: take input,
 * feed it, store due reports, send due output, pass on notes.
 */
#include "NokiaMode.h"

#include <cstdio>

#include "NokiaSim.h"
#include "StatusReports.h"
#include "platform/Clock.h"

namespace {

constexpr int PumpStepMs = 5;

} // namespace

void PumpNokia(TNokiaSim& Sim, TSimLine& Line, const std::atomic<bool>& Stop, const TNokiaPumpHooks& Hooks)
{
    while (!Stop.load()) {
        const std::string bytes = Line.Receive(PumpStepMs);
        if (!bytes.empty()) {
            const auto octets = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            if (Hooks.OnInput)
                Hooks.OnInput(octets);
            Sim.Feed(octets, NowMs());
        }
        Sim.StoreDueReports(NowMs());
        const TOctets out = Sim.TakeOutput(NowMs());
        Line.Echo(std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
        // TakeNotes empties the phone's list, so without a hook the notes are dropped rather than
        // piling up.
        for (const std::string& note : Sim.TakeNotes())
            if (Hooks.OnNote)
                Hooks.OnNote(note);
    }
}

int RunNokia(const TSimOptions& Options, TSimLine& Line, TMailbox& Mailbox, const std::atomic<bool>& Stop)
{
    TNokiaSimConfig config;
    config.OutboxUnits = Options.OutboxUnits;
    ReportStatusOf(Options.Reports, config.ReportStatus);
    config.ReportDelayMs = Options.ReportDelayMs;
    TNokiaSim sim(Mailbox, config);
    TNokiaSimFaults faults;
    faults.CorruptChecksums = Options.CorruptChecksums;
    // Silent sets both faults, so neither acknowledgements nor answers go out.
    faults.NoAck = Options.Silent || Options.NoAck;
    faults.NoReply = Options.Silent || Options.NoReply;
    faults.RefuseDelete = Options.RefuseDelete;
    faults.ReplyDelayMs = Options.SlowMs;
    sim.SetFaults(faults);
    TNokiaPumpHooks hooks;
    hooks.OnNote = [](const std::string& Note) {
        std::printf("nokia: %s\n", Note.c_str());
        // Flushed so that a note shows at once even when standard output is a pipe or file.
        std::fflush(stdout);
    };
    PumpNokia(sim, Line, Stop, hooks);
    return 0;
}
