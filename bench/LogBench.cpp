// Rows per second through TEventLog::AddEvent from 4 threads into one log (default limits, so
// rotations and deletions are included), against one thread writing the same row bytes with
// plain write() calls; "vs_plain" is the log's rate divided by the plain loop's of this run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "events/LogFormat.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "platform/File.h"

namespace {

const std::string EventText = "Message sent to +79161234567: 3 parts  ip:192.168.10.20";

std::atomic<double> PlainRowsPerSecond{0};

std::string MakeTempDir()
{
    char pattern[] = "/tmp/qarn-bench-log-XXXXXX";
    return std::string(mkdtemp(pattern)) + "/";
}

void BM_PlainWrite(benchmark::State& State)
{
    const std::string dir = MakeTempDir();
    const std::string row = LogRow(clGreen, EventText, ToLocalTime(NowMs()));
    TFile file;
    (void)file.Open(dir + "plain.htm", TOpenMode::Create);
    const int64_t started = NowMs();
    for (auto _ : State)
        benchmark::DoNotOptimize(file.Write(row));
    const int64_t elapsed = std::max<int64_t>(1, NowMs() - started);
    State.SetItemsProcessed(State.iterations());
    PlainRowsPerSecond = static_cast<double>(State.iterations()) * 1000.0 / static_cast<double>(elapsed);
    (void)file.Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PlainWrite)->UseRealTime();

TEventLog* SharedLog = nullptr;
std::string SharedDir;

void BM_AddEvent(benchmark::State& State)
{
    if (State.thread_index() == 0) {
        SharedDir = MakeTempDir();
        SharedLog = new TEventLog;
        SharedLog->SetBaseName(SharedDir + "qarn");
        SharedLog->SetMaxSize(200000);
        SharedLog->SetMaxCount(20);
    }
    for (auto _ : State)
        SharedLog->AddEvent(clGreen, EventText);
    State.SetItemsProcessed(State.iterations());
    // Summed over the threads and divided by the run's time: the log's rate over the plain one.
    State.counters["vs_plain"] =
        benchmark::Counter(static_cast<double>(State.iterations()) / std::max(1.0, PlainRowsPerSecond.load()),
                           benchmark::Counter::kIsRate);
    if (State.thread_index() == 0) {
        delete SharedLog;
        std::filesystem::remove_all(SharedDir);
    }
}
BENCHMARK(BM_AddEvent)->Threads(1)->Threads(4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
