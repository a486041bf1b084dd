/*
 * Checks that a thread object runs its body once and not before Resume, and that an event wakes a
 * waiter and then clears itself. The counting thread reports through a counter and an event owned
 * by the test, which must outlive its use of them.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Thread.h"

namespace {

class TCountingThread : public TThread {
public:
    explicit TCountingThread(std::atomic<int>& Runs, TEvent& Done) : Runs(Runs), Done(Done) {}

protected:
    void Execute() override
    {
        ++Runs;
        // Signalled after the count, so a woken test sees the new value.
        Done.SetEvent();
    }

private:
    std::atomic<int>& Runs;
    TEvent& Done;
};

} // namespace

TEST(Thread, RunsOnlyAfterResumeAndOnce)
{
    std::atomic<int> runs{0};
    TEvent done;
    TCountingThread thread(runs, done);
    EXPECT_FALSE(done.WaitFor(50));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(thread.Resume());
    EXPECT_TRUE(thread.Resume()) << "a second start changes nothing";
    EXPECT_TRUE(done.WaitFor(5000));
    // The event fires inside Execute, so the thread may still be running until this returns.
    thread.WaitFor();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, FreeOnTerminateDeletesItself)
{
    std::atomic<int> runs{0};
    TEvent done;
    auto* thread = new TCountingThread(runs, done);
    thread->SetFreeOnTerminate(true);
    // From here the thread may delete itself at any moment; the pointer is not used again.
    ASSERT_TRUE(thread->Resume());
    EXPECT_TRUE(done.WaitFor(5000));
    EXPECT_EQ(runs.load(), 1); // a leak or double free shows under the sanitizers
}

TEST(Event, AutoResetAndTimeout)
{
    TEvent event;
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(event.WaitFor(100));
    EXPECT_GE(GetTickCount() - start, 95u);
    event.SetEvent();
    EXPECT_TRUE(event.WaitFor(0));
    EXPECT_FALSE(event.WaitFor(0)) << "the event clears itself as a waiter returns";
    event.SetEvent();
    event.ResetEvent();
    EXPECT_FALSE(event.WaitFor(0));
}
