// From a received message's commit to its webhook post: the real SQLite store and the real
// notifier, posting to a receiver on loopback. The figure is the median of the iterations in
// milliseconds (goal: at most 5 ms; an idle notifier that looks at the store now and then
// makes it up to its interval).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "notify/Notifier.h"
#include "platform/Clock.h"
#include "store/open/OpenStore.h"
#include "tests/support/WebhookReceiver.h"

namespace {

constexpr int PostWaitMs = 5000;

TReceivedPart Received(int N)
{
    TReceivedPart part;
    part.Sender = "+79001234567";
    part.Text = "bench " + std::to_string(N);
    part.Route = 1;
    part.ReceivedMs = NowMs();
    return part;
}

void BM_CommitToWebhookPost(benchmark::State& State)
{
    char pattern[] = "/tmp/qarn-bench-notify-XXXXXX";
    const std::string dir = std::string(mkdtemp(pattern)) + "/";
    {
        std::unique_ptr<TMessageStore> store = OpenMessageStore(dir);
        TWebhookReceiver receiver;
        TNotifierSettings settings;
        settings.Who = "bench/notifier";
        settings.ReassemblyTimeoutMs = 3'600'000;
        settings.WebhookUrl = receiver.Url();
        settings.WebhookTimeoutMs = PostWaitMs;
        settings.UserAgent = "Qarn bench";
        auto* notifier = new TNotifier(*store, settings);
        if (!notifier->Resume())
            State.SkipWithError("the notifier did not start");
        std::vector<double> ms;
        int n = 0;
        for (auto _ : State) {
            // Idle first, as between messages: the notifier waits, whatever it waits on.
            SleepMs(20);
            const size_t seen = receiver.Requests().size();
            const auto start = std::chrono::steady_clock::now();
            store->RecordReceived(Received(++n));
            const std::optional<TWebhookReceiver::TRequest> post = receiver.WaitPast(seen, PostWaitMs);
            if (!post) {
                State.SkipWithError("no post came");
                break;
            }
            const double took = std::chrono::duration<double, std::milli>(post->At - start).count();
            State.SetIterationTime(took / 1000);
            ms.push_back(took);
        }
        std::ranges::sort(ms);
        if (!ms.empty()) {
            State.counters["median_ms"] = ms[ms.size() / 2];
            State.counters["max_ms"] = ms.back();
        }
        notifier->Terminate();
        store->RecordReceived(Received(++n)); // a commit wakes a notifier that waits for one
        notifier->WaitFor();
        delete notifier;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CommitToWebhookPost)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
