// The wake-up path of an idle dispatcher: a change made between its look at the queue and
// its wait is not lost, and a store file written by another process notifies the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "store/ChangeSignal.h"
#include "dispatch/StoreWatcher.h"
#include "store/open/OpenStore.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int LongWaitMs = 20'000;

TEST(QueueSignal, AChangeBeforeTheWaitEndsItAtOnce)
{
    TChangeSignal signal;
    const uint64_t seen = signal.Changes();
    signal.Notify();
    const auto start = std::chrono::steady_clock::now();
    signal.WaitPast(seen, LongWaitMs);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(QueueSignal, TheWatcherNotifiesWhenTheStoreIsWritten)
{
    TTempDir dir;
    TChangeSignal signal;
    auto* watcher = new TStoreWatcher(signal, dir.Path, "Queue");
    ASSERT_TRUE(watcher->Start());
    const uint64_t seen = signal.Changes();
    std::ofstream(dir.Path + "other.txt") << "x";
    std::ofstream(dir.Path + MessageStoreFileName + std::string("-wal")) << "x";
    signal.WaitPast(seen, LongWaitMs);
    EXPECT_NE(signal.Changes(), seen);
    watcher->Terminate();
    watcher->WaitFor();
    delete watcher;
}

} // namespace
