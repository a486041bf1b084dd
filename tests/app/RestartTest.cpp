/*
 * Checks the steps by which the server replaces itself with a new image: testing the executable,
 * posting the request, waiting until no route is sending, and the exec itself. A successful exec
 * does not return, so those cases run in forked children, while failed ones run in the test
 * process. Most waits use shortened times; one test runs the full length and takes about a minute.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/MainMessages.h"
#include "app/Restart.h"
#include "platform/File.h"
#include "platform/Process.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "tests/support/ExclusiveMark.h"
#include "tests/support/PrintResult.h"
#include "tests/support/TempDir.h"

namespace {

void WriteFile(const std::string& Path, const std::string& Bytes, mode_t Mode)
{
    TFile file;
    ASSERT_TRUE(file.Open(Path, TOpenMode::Create));
    ASSERT_TRUE(file.Write(Bytes));
    // Linux refuses to execute a file that is still open for writing, so it is closed before any
    // test runs it.
    ASSERT_TRUE(file.Close());
    // chmod sets exactly this mode, whatever the umask is.
    ASSERT_EQ(::chmod(Path.c_str(), Mode), 0);
}

int64_t ElapsedMs(std::chrono::steady_clock::time_point Since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Since).count();
}

void DrainMainMessages()
{
    while (MainMessages().Take(0)) {
    }
}

// Milliseconds: 20 for the pause at the start and 300 as the limit on waiting for senders.
constexpr TRestartTimes ShortTimes{20, 300, 5};

} // namespace

TEST(Restart, ChecksTheExecutableCanBeRun)
{
    TTempDir temp;
    WriteFile(temp.Path + "plain", "x", 0644);
    // An empty TStatus means success. Directories normally carry execute bits too, so the last
    // case needs more than a look at the permissions.
    const struct {
        const char* Name;
        std::string Path;
        TStatus Expected;
    } cases[] = {
        {"runnable", "/bin/sh", {}},
        {"missing", temp.Path + "missing", TSystemError(ENOENT)},
        {"empty path", "", TSystemError(ENOENT)},
        {"no execute permission", temp.Path + "plain", TSystemError(EACCES)},
        {"a directory", temp.Path, TSystemError(EACCES)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckExecutable(c.Path), c.Expected) << c.Name;
}

TEST(Restart, RequestPostsQuitOnlyWhenTheExecutableCanBeRun)
{
    TTempDir temp;
    WriteFile(temp.Path + "plain", "x", 0644);
    // Otherwise an old message could be taken for one posted by the refused request.
    DrainMainMessages();

    const TRestarter refused(temp.Path + "plain", {"qarn", "/restart"}, ShortTimes);
    EXPECT_EQ(RequestRestart(refused), "Can not restart server, error code: 13");
    EXPECT_FALSE(MainMessages().Take(0)) << "the server keeps running";

    // The shell is not started here: the request only posts a message, and no main loop runs to
    // act on it.
    const TRestarter accepted("/bin/sh", {"sh", "/restart"}, ShortTimes);
    EXPECT_EQ(RequestRestart(accepted), "Server restarting...");
    const auto message = MainMessages().Take(0);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, TMainMessage::Kind::RestartInPlace);
}

TEST(Restart, WaitsForTheRoutesToStopSendingWithinItsLimit)
{
    const struct {
        const char* Name;
        int BusyPolls; // how many times the probe answers "sending"; -1: always
        bool ReachesLimit;
    } cases[] = {
        {"no probe: nothing is sending", 0, false},
        {"sending for a few polls", 3, false},
        {"sending for ever: the limit ends the wait", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The 2000 ms limit is far above what a few polls need, so the second case cannot pass for
        // the third.
        TRestarter restarter("/bin/sh", {"sh"}, {20, 2000, 5});
        std::atomic<int> polls{0};
        // fetch_add returns the old count: with 3, the first three calls see 0, 1 and 2 and answer
        // true, the fourth sees 3 and answers false. With 0 no probe is set at all.
        if (c.BusyPolls != 0)
            restarter.SetSendingProbe([&] { return c.BusyPolls < 0 || polls.fetch_add(1) < c.BusyPolls; });
        const auto start = std::chrono::steady_clock::now();
        restarter.WaitUntilQuiet();
        const int64_t elapsed = ElapsedMs(start);
        EXPECT_GE(elapsed, 20) << "the pause comes first";
        // 20 + 2000 ms, less 2 ms for rounding.
        if (c.ReachesLimit)
            EXPECT_GE(elapsed, 2018) << "the limit counts whole milliseconds of a coarser clock";
        else
            EXPECT_LT(elapsed, 2000);
    }
}

TEST(Restart, FullLengthWaitIsHalfASecondAndAtMostAMinuteOfSending)
{
    TRestarter restarter("/bin/sh", {"sh"});
    restarter.SetSendingProbe([] { return true; });
    const auto start = std::chrono::steady_clock::now();
    restarter.WaitUntilQuiet();
    const int64_t elapsed = ElapsedMs(start);
    // 500 + 60,000 ms, less 2 ms for rounding.
    EXPECT_GE(elapsed, 60498) << "the limit counts whole milliseconds of a coarser clock";
    EXPECT_LT(elapsed, 62000) << "the limit ends the wait";
}

TEST(Restart, AnImageThatCannotBeRunLeavesTheProcessRunning)
{
    TTempDir temp;
    // The literal is split because E is a hex digit and would become part of the \x escape.
    WriteFile(temp.Path + "garbage", "\x7f" "ELF?", 0755); // executable bit, no valid image
    TRestarter restarter(temp.Path + "garbage", {"garbage", "/restart"}, ShortTimes);
    // Permissions are in order, so the failure comes from the exec itself, and Quit returns to
    // tell of it.
    EXPECT_EQ(restarter.Quit(), TSystemError(ENOEXEC));
    EXPECT_EQ(TRestarter::ResultText(TSystemError(ENOEXEC)), "Can not restart server, error code: 8");
}

TEST(Restart, AnImageThatCannotBeRunGivesTheSerialPortsTheirMarkBack)
{
    TTempDir temp;
    WriteFile(temp.Path + "garbage", "\x7f" "ELF?", 0755);
    TPseudoTerminal line;
    ASSERT_TRUE(line.Open());
    TSerialPort port;
    ASSERT_TRUE(port.Open(line.DevicePath()));
    // Checked beforehand, so that the same check after Quit means something.
    ASSERT_TRUE(MarkedExclusive(line.DevicePath()));
    TRestarter restarter(temp.Path + "garbage", {"garbage", "/restart"}, ShortTimes);
    ASSERT_EQ(restarter.Quit(), TSystemError(ENOEXEC));
    EXPECT_TRUE(MarkedExclusive(line.DevicePath())) << "the server keeps running and keeps its ports to itself";
}

TEST(Restart, TheNewImageStartsWithOnlyStandardDescriptorsAndNoBlockedSignal)
{
    // A descriptor opened without O_CLOEXEC and a blocked SIGTERM, as a library might leave
    // them; the new image must see neither. Each image checks itself, through /proc/self.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // 0 to 2 are the standard descriptors, which are meant to stay open.
    ASSERT_GE(leaked, 3);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
    } images[] = {
        {"descriptor closed", {"/usr/bin/test", "!", "-e", "/proc/self/fd/" + std::to_string(leaked)}},
        {"no signal blocked", {"/bin/grep", "-Eq", "^SigBlk:[[:space:]]*0+$", "/proc/self/status"}},
    };
    for (const auto& image : images) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A blocked signal stays blocked across an exec unless the mask is cleared first. Only
            // the child's mask is changed.
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTERM);
            ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
            (void)ExecInPlace(image.Args[0], image.Args);
            ::_exit(99);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The exit status has a meaning only if the child was not ended by a signal.
        ASSERT_TRUE(WIFEXITED(status)) << image.Name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << image.Name << " (99: the exec failed)";
    }
    ::close(leaked);
}
