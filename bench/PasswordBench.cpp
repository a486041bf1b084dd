// The cost of the administrator password: making a hash (a save, "config set admPsw") and one
// check against a stored hash (every setup request, every SNPP login), against a check of a
// password kept in the clear. Goal: a check within a few milliseconds, so a page stays quick
// while a guess stays expensive.
#include <benchmark/benchmark.h>

#include <string>

#include "auth/Password.h"
#include "web/SetupPage.h"

namespace {

void BM_HashPassword(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(HashPassword("correct horse"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

void BM_CheckHashed(benchmark::State& State)
{
    const std::string stored = HashPassword("correct horse").value();
    for (auto _ : State)
        benchmark::DoNotOptimize(PasswordMatches("correct horse", stored));
}
BENCHMARK(BM_CheckHashed)->Unit(benchmark::kMillisecond);

void BM_CheckClear(benchmark::State& State)
{
    for (auto _ : State)
        benchmark::DoNotOptimize(PasswordMatches("correct horse", "correct horse"));
}
BENCHMARK(BM_CheckClear);

// A whole setup request's check: " Basic " header decoded, user and password compared.
void BM_SetupCredentialsHashed(benchmark::State& State)
{
    const std::string stored = HashPassword("qom").value();
    for (auto _ : State)
        benchmark::DoNotOptimize(SetupCredentialsMatch(" Basic YWRtaW46cW9t", "admin", stored));
}
BENCHMARK(BM_SetupCredentialsHashed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
