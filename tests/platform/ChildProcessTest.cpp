/*
 * Runs real programs, mostly shell scripts, through RunChild and checks how the child ended, its
 * status or signal number, and the output kept.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/ChildProcess.h"

namespace {

TChildRun Shell(const std::string& Script, std::string Input = "")
{
    TChildRun run;
    // With sh -c the word after the script becomes $0, not an argument.
    run.Argv = {"/bin/sh", "-c", Script, "child"};
    run.Input = std::move(Input);
    run.TimeLimitMs = 10'000;
    return run;
}

TEST(ChildProcess, FeedsInputAndEnvironmentAndKeepsOutputAndStatus)
{
    // cat ends at the end of its input, so the input has to be closed after the last byte or the
    // echo lines are never reached. Standard error lands in the same output.
    TChildRun run = Shell("cat; echo \"[$QARN_X][$HOME]\"; echo oops >&2; exit 3", "{\"a\": 1}\n");
    run.Environment = {"QARN_X=one two", "HOME=/nowhere"};
    const TChildResult result = RunChild(run);
    EXPECT_EQ(result.End, TChildEnd::Exited);
    EXPECT_EQ(result.Status, 3);
    EXPECT_EQ(result.Output, "{\"a\": 1}\n[one two][/nowhere]\noops\n");
}

TEST(ChildProcess, RunsWithOnlyTheStandardDescriptorsAndNoBlockedSignals)
{
    // A signal mask is inherited through exec, so a mask set in the parent would show up here.
    const TChildResult result = RunChild(Shell("ls /proc/self/fd | wc -l; grep SigBlk /proc/self/status"));
    // ls's own directory descriptor is the fourth.
    EXPECT_EQ(result.Output, "4\nSigBlk:\t0000000000000000\n");
}

TEST(ChildProcess, AHangingChildAndItsGroupEndAtTheLimit)
{
    // The sleep is a grandchild that inherits the output; ending the shell alone would leave it
    // running for 30 seconds.
    TChildRun run = Shell("sleep 30 & echo started; wait");
    run.TimeLimitMs = 300;
    const auto start = std::chrono::steady_clock::now();
    const TChildResult result = RunChild(run);
    EXPECT_EQ(result.End, TChildEnd::TimedOut);
    EXPECT_EQ(result.Output, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ChildProcess, OutputBeyondTheLimitIsDroppedAndUnreadInputDoesNotStallIt)
{
    // The script never reads its 1 MiB of input, more than a pipe holds by default, so writing all
    // of it before reading output would block.
    TChildRun run = Shell("head -c 100000 /dev/zero | tr '\\0' x; kill -TERM $$", std::string(1 << 20, 'i'));
    run.OutputLimit = 10;
    const TChildResult result = RunChild(run);
    EXPECT_EQ(result.End, TChildEnd::Signalled);
    EXPECT_EQ(result.Status, SIGTERM);
    EXPECT_EQ(result.Output, "xxxxxxxxxx");
}

TEST(ChildProcess, AMissingProgramIsNotStarted)
{
    TChildRun run;
    run.Argv = {"qarn-no-such-program"};
    const TChildResult result = RunChild(run);
    EXPECT_EQ(result.End, TChildEnd::NotStarted);
    EXPECT_EQ(result.Error, "No such file or directory");
}

} // namespace
