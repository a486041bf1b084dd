// Enqueue throughput of the SQLite store (WAL, synchronous=FULL: every commit durable):
// one message per commit and 100 per transaction; items/s is messages per second (goals
// 2,000 and 50,000 on the project's machine).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "store/OpenStore.h"

namespace {

// A store in a directory of its own under /tmp, removed afterwards.
struct TBenchStore {
    TBenchStore()
    {
        char pattern[] = "/tmp/qarn-bench-store-XXXXXX";
        Dir = mkdtemp(pattern);
        Store = OpenMessageStore(Dir + "/");
    }
    ~TBenchStore()
    {
        Store.reset();
        std::filesystem::remove_all(Dir);
    }
    std::string Dir;
    std::unique_ptr<TMessageStore> Store;
};

void EnqueueBatches(benchmark::State& State)
{
    TBenchStore bench;
    const std::vector<TNewMessage> batch(static_cast<size_t>(State.range(0)),
                                         TNewMessage{"+79021234567", "Hello from the queue", 0, false, {}, "", ""});
    for (auto _ : State)
        benchmark::DoNotOptimize(bench.Store->Enqueue(batch, NowMs()));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(EnqueueBatches)->Arg(1)->Arg(100)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
