// Throughput of the PostgreSQL store on a server of its own (fsync off, so the figures are
// the store's and the protocol's, not the disk's): submits of one message and of a batch of
// 1000 (the API's largest) per transaction, and claims one at a time; items/s is messages per
// second (goal 10,000 for batches).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "store/open/OpenStore.h"
#include "tests/support/PostgresServer.h"

namespace {

const TNewMessage Hello{"+79021234567", "Hello from the queue", 0, false, {}, "", ""};

// One server for the whole run; each benchmark takes a database of its own.
TPostgresServer& Server()
{
    static TPostgresServer server;
    return server;
}

std::unique_ptr<TMessageStore> NewStore(benchmark::State& State, const std::string& Name)
{
    if (!Server().SkipReason().empty()) {
        State.SkipWithError(("no PostgreSQL server: " + Server().SkipReason()).c_str());
        return nullptr;
    }
    return OpenMessageStore("/nonexistent/", Server().NewDatabase(Name + std::to_string(State.range(0))));
}

void SubmitBatches(benchmark::State& State)
{
    const auto store = NewStore(State, "submit");
    const std::vector<TNewMessage> batch(static_cast<size_t>(State.range(0)), Hello);
    for (auto _ : State)
        if (store)
            benchmark::DoNotOptimize(store->Submit(batch, NowMs()));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

void ClaimOneByOne(benchmark::State& State)
{
    const auto store = NewStore(State, "claim");
    int64_t claimer = 0;
    for (auto _ : State) {
        if (!store)
            continue;
        State.PauseTiming();
        store->Enqueue({Hello}, NowMs());
        State.ResumeTiming();
        benchmark::DoNotOptimize(store->Claim({"bench/" + std::to_string(++claimer), 1, {"7"}, NowMs(), 60'000}));
    }
    State.SetItemsProcessed(State.iterations());
}

BENCHMARK(SubmitBatches)->Arg(1)->Arg(1000)->UseRealTime();
BENCHMARK(ClaimOneByOne)->Arg(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
