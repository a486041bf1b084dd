// Paging sessions per second: each benchmark thread is one client on loopback that connects,
// logs in with the default administrator password, names a number, gives a message, drops it
// with RESET and quits (nothing is sent). Server and bridge are the gateway's own.
#include <benchmark/benchmark.h>

#include <sys/resource.h>


#include "tests/support/FakeRoute.h"
#include "tests/support/SnppTestClient.h"
#include "snpp/SnppServer.h"

namespace {

TSnppServer* Server = nullptr;
// Its route covers "7" and never sends, since every session ends with RESET.
TBridgedRoute* Bridged = nullptr;
int Port = 0;

bool OneSession()
{
    TSnppTestClient client(Port);
    bool ok = client.ReadLine().has_value();
    for (const char* line : {"LOGI admin qom\r\n", "PAGE 79021234567\r\n", "MESS Hello from the benchmark\r\n",
                             "RESET\r\n"}) {
        client.Send(line);
        const auto reply = client.ReadLine();
        ok = ok && reply && reply->starts_with("250");
    }
    client.Send("QUIT\r\n");
    return client.ReadToEnd().has_value() && ok;
}

long PeakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_SnppSessions(benchmark::State& State)
{
    if (State.thread_index() == 0) {
        Bridged = new TBridgedRoute;
        Server = new TSnppServer;
        Server->SetBanner("Qarn bench - SNPP to SMS gateway ");
        Server->SetOnRequest([](TSnppQuery& Query) { Bridged->Bridge.Answer(Query); });
        Port = StartOnFreePort(*Server);
        if (Port == 0)
            State.SkipWithError("cannot start the server");
    }
    int64_t failed = 0;
    for (auto _ : State)
        failed += OneSession() ? 0 : 1;
    State.SetItemsProcessed(State.iterations());
    State.counters["failed_sessions"] = benchmark::Counter(static_cast<double>(failed), benchmark::Counter::kAvgThreads);
    if (State.thread_index() == 0) {
        const bool drained = WaitNoConnections(*Server, 30000);
        State.counters["connections_after"] = Server->Connections();
        State.counters["drained"] = drained;
        State.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKiB());
        delete Server;
        delete Bridged;
    }
}

} // namespace

BENCHMARK(BM_SnppSessions)->Threads(50)->UseRealTime();

BENCHMARK_MAIN();
