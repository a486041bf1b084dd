#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "tests/support/ExclusiveMark.h"

namespace {

// The far end's program in a child process: opens the terminal side as a serial port (its
// flock and exclusive mark) and waits to be killed. Its pid, or -1 when the open failed.
pid_t HoldInChild(const std::string& Path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        TSerialPort port;
        const char opened = port.Open(Path) ? 'y' : 'n';
        (void)!::write(ready[1], &opened, 1);
        ::pause();
        ::_exit(0);
    }
    char opened = 'n';
    const bool told = child > 0 && ::read(ready[0], &opened, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    return told && opened == 'y' ? child : -1;
}

// A program killed while it held the line leaves the terminal's mark behind, which keeps an
// unprivileged successor out; with EndMarkAtClose the kill ends it, as it would on a device.
// A new holder's open keeps its own mark. Each wait lets the terminal see the closes meanwhile.
TEST(PseudoTerminal, AKilledHoldersMarkEndsWithItsClose)
{
    for (const bool ending : {true, false}) {
        TPseudoTerminal line;
        ASSERT_TRUE(line.Open());
        if (ending) {
            ASSERT_TRUE(line.EndMarkAtClose());
        }
        const std::string path = line.DevicePath();
        const pid_t holder = HoldInChild(path);
        ASSERT_GT(holder, 0);
        EXPECT_FALSE(line.WaitReadable(20));
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        EXPECT_FALSE(line.WaitReadable(20));
        EXPECT_EQ(MarkedExclusive(path), !ending) << ending;
        if (!ending)
            continue;
        EXPECT_FALSE(line.WaitReadable(20)) << "the probe's close";
        TSerialPort next;
        ASSERT_TRUE(next.Open(path));
        EXPECT_FALSE(line.WaitReadable(20));
        EXPECT_TRUE(MarkedExclusive(path)) << "the next holder's mark";
    }
}

// A close wakes the wait but does not end it: a byte that comes after it is still seen.
TEST(PseudoTerminal, ACloseDoesNotCutAWaitShort)
{
    TPseudoTerminal line;
    ASSERT_TRUE(line.Open());
    ASSERT_TRUE(line.EndMarkAtClose());
    TSerialPort far;
    std::thread writer([&] {
        ASSERT_TRUE(far.Open(line.DevicePath()));
        far.Close();
        SleepMs(100);
        ASSERT_TRUE(far.Open(line.DevicePath()));
        EXPECT_TRUE(far.Write("AT\r", 3));
    });
    EXPECT_TRUE(line.WaitReadable(5000));
    writer.join();
    char buffer[8];
    EXPECT_EQ(line.Read(buffer, sizeof buffer).ValueOr(0), 3u);
}

} // namespace
