// Opening and searching a table of 100,000 records. Open is reported as a ratio to a plain
// sequential read of the same file that also computes Sum32 over every byte, measured in the
// same run (counter "x_read_sum32"; goal: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/File.h"
#include "storage/TableFile.h"
#include "storage/Sum32.h"
#include "storage/TableRecord.h"

namespace {

constexpr int RecordCount = 100000;

std::string KeyName(int I)
{
    char name[16];
    std::snprintf(name, sizeof name, "Key%06d", I);
    return name;
}

// The table file, written once per run and removed at exit: "Key000000" = "Value0" and so
// on, 64 bytes each.
struct TBenchFile {
    TBenchFile()
    {
        char pattern[] = "/tmp/qarn-bench-storage-XXXXXX";
        Dir = mkdtemp(pattern);
        Path = Dir + "/big.tbl";
        std::string bytes;
        for (int i = 0; i < RecordCount; ++i) {
            const std::string payload = KeyName(i) + '\x03' + "Value" + std::to_string(i) + '\x03';
            bytes += BuildRecord(payload, StoredRecordSize(payload.size(), 0));
        }
        std::ofstream(Path, std::ios::binary) << bytes;
    }
    ~TBenchFile() { std::system(("rm -rf '" + Dir + "'").c_str()); }
    std::string Dir;
    std::string Path;
};

const std::string& TablePath()
{
    static const TBenchFile file;
    return file.Path;
}

uint32_t ReadAndSum(const std::string& Path)
{
    TFile file;
    (void)file.Open(Path, TOpenMode::ReadOnly);
    std::vector<char> chunk(65536);
    uint32_t state = Sum32Start;
    int64_t offset = 0;
    for (size_t got; (got = file.ReadAt(offset, chunk.data(), chunk.size()).ValueOr(0)) > 0; offset += int64_t(got))
        state = Sum32Feed(state, std::string_view(chunk.data(), got));
    return Sum32Finish(state);
}

void OpenNameValue(TTableFile& Table)
{
    Table.SetFieldCount(2);
    Table.Field(1)->SetIndexed(true);
    Table.Field(1)->SetSearched(true);
    Table.Open(TablePath(), "");
}

// Seconds of the best of a few plain reads with Sum32, taken once.
double BaselineSeconds()
{
    static const double seconds = [] {
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(ReadAndSum(TablePath()));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

void BM_ReadAndSum32(benchmark::State& State)
{
    const std::string& path = TablePath();
    for (auto _ : State)
        benchmark::DoNotOptimize(ReadAndSum(path));
}
BENCHMARK(BM_ReadAndSum32)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& State)
{
    const double baseline = BaselineSeconds();
    double total = 0;
    for (auto _ : State) {
        const auto start = std::chrono::steady_clock::now();
        TTableFile table;
        OpenNameValue(table);
        benchmark::DoNotOptimize(table.EntryCount());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    State.counters["x_read_sum32"] = total / double(State.iterations()) / baseline;
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

// One name: the walk compares key sums in memory and reads the one record whose sum matches.
void BM_Search(benchmark::State& State)
{
    TTableFile table;
    OpenNameValue(table);
    table.Field(1)->SetSearchValue(KeyName(RecordCount / 2));
    int found = 0;
    for (auto _ : State)
        table.Search([&](TTableFile&, TRecordVisit&) { ++found; });
    if (found != int(State.iterations()))
        State.SkipWithError("the name was not found");
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

// A name that is not stored: the walk alone, no record read.
void BM_SearchWalk(benchmark::State& State)
{
    TTableFile table;
    OpenNameValue(table);
    table.Field(1)->SetSearchValue("NotStored");
    for (auto _ : State)
        benchmark::DoNotOptimize(table.Search([](TTableFile&, TRecordVisit&) {}));
}
BENCHMARK(BM_SearchWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
