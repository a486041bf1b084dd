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
#include "store/open/OpenStore.h"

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

// A one-part message's record as the phone answered it (Submitted) or before it goes (Writing).
TPartRecord PartOf(const TMessageDetail& Claimed, TPartState State, int64_t NowMs)
{
    TPartRecord part;
    part.MessageId = Claimed.Message.Id;
    part.State = State;
    part.Route = 1;
    part.UpdatedMs = NowMs;
    if (State == TPartState::Submitted) {
        part.PhoneReply = "17";
        part.PhoneRef = 17;
    }
    part.ReportsAsked = false;
    return part;
}

// The store's share of each queued send through a busy phone: the end of one attempt (its
// part submitted) and the claim of the next message (its part opened as writing) in one
// commit, as a dispatcher that goes on makes it. CPU time per iteration is the store's part of
// the gateway's CPU per queued message.
void SendCycles(benchmark::State& State)
{
    TBenchStore bench;
    const TClaimRequest request{"bench/route 1", 1, {"7"}, 0, 600000};
    const auto opening = [](const TMessageDetail& Claimed) {
        return std::optional(PartOf(Claimed, TPartState::Writing, NowMs()));
    };
    const auto refill = [&] {
        bench.Store->Enqueue(std::vector<TNewMessage>(1000, {"+79021234567", "Hello from the queue", 0, false, {}, "", ""}),
                             NowMs());
        TClaimRequest first = request;
        first.NowMs = NowMs();
        std::optional<TMessageDetail> claimed = bench.Store->Claim(first);
        bench.Store->RecordPart(PartOf(*claimed, TPartState::Writing, first.NowMs), request.Claimer);
        return claimed;
    };
    std::optional<TMessageDetail> current = refill();
    for (auto _ : State) {
        TClaimRequest next = request;
        next.NowMs = NowMs();
        const TAttemptEnd end{current->Message.Id, request.Claimer, TMessageState::Sent, next.NowMs, 0, "",
                              PartOf(*current, TPartState::Submitted, next.NowMs), 0};
        current = bench.Store->EndAttemptAndClaim(end, next, opening).Next;
        if (!current) {
            State.PauseTiming();
            current = refill();
            State.ResumeTiming();
        }
    }
    State.SetItemsProcessed(State.iterations());
}

BENCHMARK(SendCycles);

} // namespace

BENCHMARK_MAIN();
