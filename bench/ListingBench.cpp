// The listings of the API and the messages page over a SQLite store of many messages, each
// filter shape as its own benchmark (goal: at most 2 ms each at 1,000,000 messages). The store
// is filled once, in one transaction; QARN_LISTING_MESSAGES sets how many (default 1,000,000;
// scripts/run-benchmarks.sh's brief run takes fewer).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "store/open/OpenStore.h"

namespace {

constexpr int64_t T0 = 1'700'000'000'000;
constexpr int Numbers = 5000; // distinct numbers, so that one has a message in 5,000

int64_t MessageCount()
{
    const char* count = getenv("QARN_LISTING_MESSAGES");
    return count ? std::stoll(count) : 1'000'000;
}

// Count messages, one a second: every fifth received, of the sent ones one in fifty failed and
// one in a hundred queued, the rest delivered; an unmatched status report for one in ten.
void Fill(const std::string& Path, int64_t Count)
{
    sqlite3* db = nullptr;
    sqlite3_open(Path.c_str(), &db);
    const std::string fill =
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Count) +
        ") INSERT INTO messages (outgoing, number, digits, text, state, created_ms, updated_ms, next_attempt_ms, route, "
        "part_count) SELECT i % 5 != 0, '+7902' || printf('%07d', i % " + std::to_string(Numbers) +
        "), '7902' || printf('%07d', i % " + std::to_string(Numbers) +
        "), 'message ' || i, CASE WHEN i % 5 = 0 THEN 'received' WHEN i % 50 = 1 THEN 'failed' WHEN i % 100 = 2 "
        "THEN 'queued' ELSE 'delivered' END, " + std::to_string(T0) + " + i * 1000, " + std::to_string(T0) +
        " + i * 1000, 0, 1, 1 FROM n; INSERT INTO reports (route, reference, recipient, digits, status, received_ms) "
        "SELECT 1, id % 256, number, digits, 0, created_ms FROM messages WHERE id % 10 = 3; DELETE FROM events; COMMIT";
    char* error = nullptr;
    if (sqlite3_exec(db, fill.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        throw std::runtime_error(error);
    sqlite3_close(db);
}

struct TFilledStore {
    TFilledStore()
    {
        char pattern[] = "/tmp/qarn-bench-listing-XXXXXX";
        Dir = std::string(mkdtemp(pattern)) + "/";
        OpenMessageStore(Dir);
        Fill(Dir + MessageStoreFileName, Count);
        Store = OpenMessageStore(Dir);
    }
    ~TFilledStore()
    {
        Store.reset();
        std::filesystem::remove_all(Dir);
    }
    int64_t Count = MessageCount();
    std::string Dir;
    std::unique_ptr<TMessageStore> Store;
};

TFilledStore& Filled()
{
    static TFilledStore filled;
    return filled;
}

// Made once the store is filled: a filter may depend on its count.
void List(benchmark::State& State, TMessageFilter (*Made)())
{
    TMessageStore& store = *Filled().Store;
    const TMessageFilter Filter = Made();
    size_t rows = 0;
    for (auto _ : State)
        rows = store.List(Filter).size();
    State.counters["rows"] = static_cast<double>(rows);
}

TMessageFilter Api(std::optional<TMessageState> State = {}, std::string Number = {})
{
    TMessageFilter f;
    f.Outgoing = true;
    f.State = State;
    f.Number = std::move(Number);
    return f;
}

TMessageFilter ApiSince()
{
    TMessageFilter f = Api();
    f.SinceMs = T0 + (Filled().Count - 10'000) * 1000; // the last few hours
    return f;
}

TMessageFilter ApiOldPage()
{
    TMessageFilter f = Api();
    f.BeforeId = 1000;
    return f;
}

TMessageFilter Inbox()
{
    TMessageFilter f;
    f.Outgoing = false;
    return f;
}

TMessageFilter Page(std::optional<TMessageState> State = {}, std::string Number = {}, std::optional<int64_t> Before = {},
                    std::optional<int64_t> After = {})
{
    TMessageFilter f;
    f.Limit = 50;
    f.State = State;
    f.Number = std::move(Number);
    f.BeforeId = Before;
    f.AfterId = After;
    return f;
}

void UnmatchedReports(benchmark::State& State, std::string Number)
{
    TMessageStore& store = *Filled().Store;
    for (auto _ : State)
        benchmark::DoNotOptimize(store.UnmatchedReports(Number, 100));
}

} // namespace

#define QARN_LISTING(Name, Filter)                                                                                  \
    BENCHMARK_CAPTURE(List, Name, +[] { return Filter; })->Unit(benchmark::kMicrosecond)

QARN_LISTING(api, Api());
QARN_LISTING(api_state_failed, Api(TMessageState::Failed));
QARN_LISTING(api_to_known, Api({}, "+79020000001"));
QARN_LISTING(api_to_unknown, Api({}, "+79990000000"));
QARN_LISTING(api_state_and_to, Api(TMessageState::Failed, "+79020000001"));
QARN_LISTING(api_since, ApiSince());
QARN_LISTING(api_old_page, ApiOldPage());
QARN_LISTING(inbox, Inbox());
QARN_LISTING(page_first, Page());
QARN_LISTING(page_state_failed, Page(TMessageState::Failed));
QARN_LISTING(page_number, Page({}, "+79020000001"));
QARN_LISTING(page_old, Page({}, {}, 1000));
QARN_LISTING(page_newer, Page({}, {}, {}, 1000));
BENCHMARK_CAPTURE(UnmatchedReports, page_unmatched, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(UnmatchedReports, page_unmatched_number, "+79020000003")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
