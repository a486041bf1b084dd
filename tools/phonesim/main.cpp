// qarn-phonesim: a GSM phone on a pseudo-terminal, for tests, the demo and setup checks.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "Mailbox.h"
#include "NokiaMode.h"
#include "SiemensMode.h"
#include "SimLine.h"
#include "SimOptions.h"
#include "platform/PseudoTerminal.h"

namespace {

// Set by the signal handler and passed to the running mode by reference, so it must live as long
// as the process.
std::atomic<bool> StopRequested{false};

void OnStopSignal(int)
{
    StopRequested.store(true);
}

struct TModeEntry {
    const char* Name;
    TSimModeRun Run;
};

constexpr TModeEntry Modes[] = {
    {"siemens", RunSiemens},
    {"nokia", RunNokia},
};

TSimModeRun FindMode(const std::string& Name)
{
    for (const TModeEntry& mode : Modes)
        if (Name == mode.Name)
            return mode.Run;
    return nullptr;
}

void InstallStopHandlers()
{
    // The flags stay zero, without SA_RESTART, so a signal can interrupt a blocking wait instead
    // of having it resumed.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A write to a closed pipe then returns an error instead of ending the process before the link
    // is removed.
    signal(SIGPIPE, SIG_IGN);
}

// Gives exit status 1 for system failures; usage faults return 2.
int Fail(const std::string& What, TSystemError Error)
{
    std::fprintf(stderr, "qarn-phonesim: %s: %s\n", What.c_str(), Error.Text().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    TSimOptions options;
    bool help = false;
    std::string error;
    if (!ParseSimOptions(argc, argv, options, help, error)) {
        std::fprintf(stderr, "qarn-phonesim: %s\n%s", error.c_str(), SimUsage().c_str());
        return 2;
    }
    if (help) {
        std::fputs(SimUsage().c_str(), stdout);
        return 0;
    }
    // Looked up before the terminal is opened, so an unknown mode ends without leaving a link
    // behind.
    const TSimModeRun run = FindMode(options.Mode);
    if (!run) {
        std::fprintf(stderr, "qarn-phonesim: unknown mode %s\n%s", options.Mode.c_str(), SimUsage().c_str());
        return 2;
    }
    InstallStopHandlers();

    TPseudoTerminal terminal;
    if (const TStatus opened = terminal.Open(); !opened)
        return Fail("pseudo-terminal", opened.Error());
    if (const TStatus watched = terminal.WatchFlushes(); !watched)
        return Fail("pseudo-terminal", watched.Error());
    // A gateway killed while it held the line must not keep its successor out.
    if (const TStatus ending = terminal.EndMarkAtClose(); !ending)
        return Fail("pseudo-terminal", ending.Error());
    // Linked last, so that when the path appears flushes are already watched and a gateway's first
    // opening is counted.
    if (const TStatus linked = terminal.LinkTo(options.Link); !linked)
        return Fail(options.Link, linked.Error());

    // Holds a reference to the terminal, which is declared earlier and so is destroyed later.
    TSimLine line(terminal, options.Baud, options.SlowMs);
    TMailbox mailbox(options.Inbox, options.Outbox);
    // Blocks until the mode sees StopRequested. The link goes afterwards, as it would point to a
    // terminal that ends with this process.
    const int status = run(options, line, mailbox, StopRequested);
    ::unlink(options.Link.c_str());
    return status;
}
