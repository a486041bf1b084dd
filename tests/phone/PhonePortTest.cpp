#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>

#include "tests/support/PhoneSimProcess.h"
#include "phone/Phone.h"
#include "phone/PortString.h"
#include "platform/Clock.h"
#include "text/Cp1251.h"
#include "platform/PseudoTerminal.h"
#include "phone/SerialErrors.h"
#include "platform/SerialPort.h"
#include "tests/support/PrintResult.h"

namespace {

// A program directory whose dev/COMn links point at pseudo-terminals of this test.
class PhonePort : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(DevDir());
    }

    std::string DevDir() const { return Home.Path() + "dev/"; }

    // The terminal lives on the heap and the fixture owns it, so the returned reference stays
    // valid when a later call makes the vector grow, and the device stays open until the test
    // ends.
    TPseudoTerminal& Link(const std::string& Name)
    {
        Terminals.push_back(std::make_unique<TPseudoTerminal>());
        TPseudoTerminal& terminal = *Terminals.back();
        EXPECT_TRUE(terminal.Open());
        EXPECT_TRUE(terminal.LinkTo(Home.Path() + "dev/" + Name));
        return terminal;
    }

    // Declared before Terminals and so destroyed after them: the terminals go away while the
    // directory holding their links still exists.
    TTempDir Home;
    std::vector<std::unique_ptr<TPseudoTerminal>> Terminals;
};

// LastError holds Cp1251 text, so it is converted before it is compared with or printed among the
// UTF-8 strings of the tests.
std::string Utf8Error(const TPhone& Phone)
{
    return Cp1251ToUtf8(Phone.LastError.Get());
}

TEST_F(PhonePort, ModeStringAppliesToSiemensButNotNokia)
{
    TPseudoTerminal& siemensLine = Link("COM3");
    TPhone siemens(TPhoneFamily::SiemensAt);
    // A pseudo-terminal keeps speed and stop bits but always reads 8 data bits, no parity.
    ASSERT_TRUE(siemens.OpenPort(DevDir(), "COM3 baud=9600 data=8 stop=2 dtr=on")) << Utf8Error(siemens);
    EXPECT_TRUE(siemens.Link.Now().PortOpen());
    EXPECT_EQ(siemens.PortNumber.Get(), "3");
    EXPECT_EQ(siemens.PortSettings.Get(), "COM3 baud=9600 data=8 stop=2 dtr=on");
    EXPECT_EQ(siemensLine.LineSettings().Value().Baud, 9600);
    EXPECT_EQ(siemensLine.LineSettings().Value().StopBits, TStopBits::Two);
    siemens.ClosePort();
    EXPECT_FALSE(siemens.Link.Now().PortOpen());

    TPhone nokia(TPhoneFamily::NokiaFrames);
    ASSERT_TRUE(nokia.OpenPort(DevDir(), "COM3 baud=9600 data=8 stop=2 dtr=on")) << Utf8Error(nokia);
    EXPECT_EQ(nokia.PortSettings.Get(), "COM3 baud=115200 data=8 stop=1 dtr=on");
    EXPECT_EQ(siemensLine.LineSettings().Value().Baud, 115200);
    EXPECT_EQ(siemensLine.LineSettings().Value().StopBits, TStopBits::One);
}

TEST_F(PhonePort, TwoDigitPortAndUnreadableModeString)
{
    TPseudoTerminal& line = Link("COM12");
    TPhone phone(TPhoneFamily::SiemensAt);
    // Neither "fast" nor three stop bits can be used and the rest is noise. Opening still succeeds
    // with the defaults, 19200 baud, 8 data bits, no parity and one stop bit, and the port number
    // takes both digits.
    ASSERT_TRUE(phone.OpenPort(DevDir(), "COM12 %% baud=fast ==,, stop=3")) << Utf8Error(phone);
    EXPECT_EQ(phone.PortNumber.Get(), "12");
    const TSerialSettings applied = line.LineSettings().Value();
    EXPECT_EQ(applied.Baud, 19200);
    EXPECT_EQ(applied.DataBits, 8);
    EXPECT_EQ(applied.Parity, TParity::None);
    EXPECT_EQ(applied.StopBits, TStopBits::One);
    EXPECT_FALSE(applied.OutxCts);
    EXPECT_FALSE(applied.Xon);
}

TEST_F(PhonePort, OpenFailures)
{
    const struct {
        const char* Name;
        const char* PortString;
        const char* PortNumber;
    } cases[] = {
        {"no digits: the whole string names the port", "serial baud=fast", "serial baud=fast"},
        {"port 0 has no device", "COM0", "0"},
        {"no link and no such ttyS", "COM999999", "999999"},
    };
    for (const auto& c : cases) {
        TPhone phone(TPhoneFamily::SiemensAt);
        EXPECT_FALSE(phone.OpenPort(DevDir(), c.PortString)) << c.Name;
        EXPECT_FALSE(phone.Link.Now().PortOpen()) << c.Name;
        EXPECT_EQ(phone.PortNumber.Get(), c.PortNumber) << c.Name;
        EXPECT_EQ(Utf8Error(phone), "Ошибка открытия COM порта " + std::to_string(ENOENT)) << c.Name;
    }
}

// A port string naming the device: the pseudo-terminal's own path, and a by-id-like link to it.
// The path's words do not reach the mode string, and the frame protocol keeps the path.
TEST_F(PhonePort, DevicePathOpensTheDeviceItNames)
{
    TPseudoTerminal line;
    ASSERT_TRUE(line.Open());
    std::filesystem::create_directories(Home.Path() + "serial/by-id");
    // The name deliberately contains "9600,n,8,2", which reads like a mode string. If it were
    // parsed, the line would get two stop bits; the checks below expect 38400 and one.
    const std::string byId = Home.Path() + "serial/by-id/usb-Maker_Modem_9600,n,8,2-if00-port0";
    ASSERT_TRUE(line.LinkTo(byId));
    for (const std::string& path : {line.DevicePath(), byId}) {
        // The phone is local to the loop because its destruction has to free the device: both
        // paths lead to the same terminal, and the next round opens it again.
        TPhone phone(TPhoneFamily::SiemensAt);
        ASSERT_TRUE(phone.OpenPort(DevDir(), path + " baud=38400")) << path << ": " << phone.OpenProblem.Get();
        EXPECT_EQ(phone.PortName(), path);
        EXPECT_EQ(phone.PortNumber.Get(), "");
        EXPECT_EQ(phone.PortSettings.Get(), path + " baud=38400");
        EXPECT_EQ(line.LineSettings().Value().Baud, 38400) << path;
        EXPECT_EQ(line.LineSettings().Value().StopBits, TStopBits::One) << path;
    }
    TPhone nokia(TPhoneFamily::NokiaFrames);
    ASSERT_TRUE(nokia.OpenPort(DevDir(), byId + " baud=9600"));
    EXPECT_EQ(nokia.PortSettings.Get(), byId + " baud=115200 data=8 stop=1 dtr=on");
}

TEST_F(PhonePort, DevicePathToAnythingButACharacterDeviceIsRefused)
{
    const std::string file = Home.Path() + "plain-file";
    std::ofstream(file) << "not a modem\n";
    const struct {
        std::string Path;
        const char* Problem;
    } cases[] = {
        {file, "not a character device"},
        {Home.Path() + "dev", "Is a directory"},
        {Home.Path() + "missing", "No such file or directory"},
    };
    for (const auto& c : cases) {
        TPhone phone(TPhoneFamily::SiemensAt);
        EXPECT_FALSE(phone.OpenPort(DevDir(), c.Path + " baud=9600")) << c.Path;
        EXPECT_FALSE(phone.Link.Now().PortOpen()) << c.Path;
        EXPECT_EQ(phone.PortName(), c.Path);
        EXPECT_EQ(phone.OpenProblem.Get(), c.Problem) << c.Path;
    }
}

// Another process opens the device and holds its flock until told to stop.
TEST_F(PhonePort, PortHeldByAnotherProcess)
{
    TPseudoTerminal& line = Link("COM4");
    // The child reports through this pipe once it has tried the lock. The parent's blocking read
    // is what keeps it from opening the port too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // O_NOCTTY keeps the terminal from becoming the child's controlling terminal.
        const int fd = open(line.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    TPhone phone(TPhoneFamily::SiemensAt);
    EXPECT_FALSE(phone.OpenPort(DevDir(), "COM4 baud=9600"));
    EXPECT_EQ(Utf8Error(phone), "Ошибка открытия COM порта " + std::to_string(EWOULDBLOCK));

    kill(holder, SIGKILL);
    // Waiting for the child ensures that its descriptors are closed and the lock is gone before
    // the port is opened again below.
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(phone.OpenPort(DevDir(), "COM4 baud=9600")) << "free again once the holder is gone";
}

TEST_F(PhonePort, ResolvesLinksThenNumberedDevices)
{
    Link("COM7");
    const std::string dev = Home.Path() + "dev/";
    // A link in the directory comes before the numbered device. Without one, port n maps to ttyS(n
    // - 1), so 1 gives ttyS0 and 16 gives ttyS15.
    EXPECT_EQ(ResolveComPort(dev, "7"), dev + "COM7");
    EXPECT_EQ(ResolveComPort(dev, "1"), "/dev/ttyS0");
    EXPECT_EQ(ResolveComPort(dev, "16"), "/dev/ttyS15");
    // Zero has no device below ttyS0, and text that is not a plain number must not be joined into
    // a path; both give an empty path.
    EXPECT_EQ(ResolveComPort(dev, "0"), "");
    EXPECT_EQ(ResolveComPort(dev, "x"), "");
    EXPECT_EQ(ResolveComPort(dev, "/../COM7"), "");
}

TEST_F(PhonePort, RawOperationsAndExclusiveUse)
{
    TPseudoTerminal& line = Link("COM5");
    TSerialPort port;
    ASSERT_TRUE(port.Open(Home.Path() + "dev/COM5"));
    EXPECT_TRUE(port.Configure(DefaultLineSettings(TPhoneFamily::SiemensAt))) << "a refused DTR request is no failure";
    TSerialPort second;
    // The refusal also applies inside one process, so two port objects cannot share a device by
    // mistake.
    EXPECT_EQ(second.Open(Home.Path() + "dev/COM5"), TSystemError(EWOULDBLOCK));

    char buffer[16];
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 0u) << "nothing there: no wait";
    EXPECT_TRUE(port.Write("AT\r", 3));
    ASSERT_TRUE(line.WaitReadable(1000));
    EXPECT_EQ(line.Read(buffer, sizeof buffer), 3u);
    EXPECT_TRUE(line.Write("OK", 2));
    EXPECT_TRUE(port.WaitReadable(1000));
    EXPECT_EQ(port.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "OK");

    port.Close();
    EXPECT_TRUE(second.Open(Home.Path() + "dev/COM5")) << "closing releases the device";
    second.Close();
    // Every operation on a closed port reports EBADF, which a caller can tell apart from a read
    // that found nothing and returned 0.
    EXPECT_EQ(second.Read(buffer, sizeof buffer), TSystemError(EBADF));
    EXPECT_EQ(second.Write("AT\r", 3), TSystemError(EBADF));
    EXPECT_EQ(second.Configure(DefaultLineSettings(TPhoneFamily::SiemensAt)), TSystemError(EBADF));
    EXPECT_EQ(second.Open(""), TSystemError(ENOENT));
}

// A hung-up line waits out the interval: a dead port never makes a reader spin.
TEST_F(PhonePort, HangUpWaitsOutTheInterval)
{
    // Kept out of the fixture's list so that the test can destroy it while the port is open;
    // closing the terminal's side is what hangs up the line.
    auto terminal = std::make_unique<TPseudoTerminal>();
    ASSERT_TRUE(terminal->Open());
    ASSERT_TRUE(terminal->LinkTo(Home.Path() + "dev/COM6"));
    TSerialPort port;
    ASSERT_TRUE(port.Open(Home.Path() + "dev/COM6"));
    terminal.reset();
    const uint32_t start = GetTickCount();
    EXPECT_FALSE(port.WaitReadable(300));
    // The bound is 20 ms under the interval to allow for clock granularity. The unsigned
    // subtraction stays right even if the tick counter wraps between the two readings.
    EXPECT_GE(GetTickCount() - start, 280u);
    char byte = 0;
    // Either an error or an empty read is accepted; what matters is that no data appears.
    EXPECT_EQ(port.Read(&byte, 1).ValueOr(0), 0u);
    EXPECT_FALSE(port.Write("AT\r", 3)) << "writes to a hung-up line fail";
}

TEST(SerialError, TextsCarryTheCode)
{
    EXPECT_EQ(Cp1251ToUtf8(SerialErrorText(TSerialError::Open, 2)), "Ошибка открытия COM порта 2");
    EXPECT_EQ(Cp1251ToUtf8(SerialErrorText(TSerialError::Setup, 22)), "Ошибка установки параметров COM порта 22");
    EXPECT_EQ(Cp1251ToUtf8(SerialErrorText(TSerialError::Write, 5)), "Ошибка записи в порт 5");
    EXPECT_EQ(Cp1251ToUtf8(SerialErrorText(TSerialError::Read, 5)), "Ошибка чтения из порта 5");
}

} // namespace
