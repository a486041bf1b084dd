// The start of the routes from the settings, with real ports: a simulated phone, a port that
// does not exist, and a disabled route.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "tests/support/KeptRecords.h"
#include "tests/support/PhoneSimProcess.h"
#include "tests/support/QuickPolls.h"
#include "tests/support/ReportCapture.h"
#include "app/GatewayState.h"
#include "app/Restart.h"
#include "app/RouteStartup.h"
#include "phone/Phone.h"
#include "polling/PhonePoller.h"
#include "storage/SettingsFile.h"
#include "routing/RouteTable.h"
#include "text/Cp1251.h"

namespace {

class RouteStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulators place their COM devices in this directory, below the program directory.
        std::filesystem::create_directory(Home.Path() + "dev");
        Config = std::make_unique<TSettingsFile>(Home.Path() + "qarn.cfg");
        State.ProgramDir = Home.Path();
        State.MsgPath = Home.Path();
        State.ConfigFile = Config.get();
        State.Recorder = &Records;
    }

    // Threads and phones go before the simulator and the directory.
    void TearDown() override
    {
        // The thread goes before the phone it polls. exchange leaves null in the route, and
        // deleting null does nothing, so routes without a thread need no special case.
        for (TRoute& route : State.Routes.All()) {
            route.Enabled.store(false);
            delete route.CheckThread.exchange(nullptr);
            delete route.Phone.exchange(nullptr);
        }
    }

    // Set(3, "GsmEn", "True") writes the setting GsmEn3.
    void Set(int Route, const std::string& Stem, const std::string& Value)
    {
        Config->WriteString(Stem + std::to_string(Route), Value);
    }

    // Declared first and so destroyed last, after the simulator that works in it. State goes
    // first, before the records and settings it points to.
    TTempDir Home;
    std::unique_ptr<TPhoneSimProcess> Sim;
    std::unique_ptr<TSettingsFile> Config;
    TKeptRecords Records;
    TGatewayState State;
};

TEST_F(RouteStartup, OpensEnabledRoutesInOrderAndChoosesOnlyConnectedOnes)
{
    // Started before the routes, so that the device exists when route 3 opens it.
    Sim = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM3", std::vector<std::string>{});
    Set(1, "GsmEn", "True");
    Set(1, "GsmPortStr", "COM64 baud=19200"); // no link, and no machine has /dev/ttyS63
    Set(1, "GsmPhonePrefix", "7902");
    // Route 2 has no GsmEn setting and therefore counts as disabled.
    Set(2, "GsmPhonePrefix", "7902");
    Set(3, "GsmEn", "True");
    Set(3, "GsmPhoneType", "1");
    Set(3, "GsmPortStr", "COM3 baud=19200");
    Set(3, "GsmPhonePrefix", "7902;8");
    Set(3, "GsmSmsc", "+79168999100");
    // Made before the start, so that the first reports are caught too.
    TReportCapture reports;

    StartRoutes(State, {}, QuickPolls());

    const std::vector<std::string> expected = {
        "Can not start GSM interface on serial port COM64: No such file or directory",
        "GSM interface on serial port COM disabled",
        "Start GSM interface on serial port COM3",
    };
    // The polling threads may already add reports of their own, so only the first three are
    // compared. min keeps resize from padding a shorter list with empty texts.
    std::vector<std::string> start = reports.All();
    start.resize(std::min(start.size(), expected.size()));
    EXPECT_EQ(start, expected);
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(State.Routes.At(n).Phone.load(), nullptr) << n;
    // Route 1's port is missing: its thread waits for the port to open.
    EXPECT_NE(State.Routes.At(1).CheckThread.load(), nullptr);
    // A disabled route gets a phone but no thread.
    EXPECT_EQ(State.Routes.At(2).CheckThread.load(), nullptr);
    ASSERT_NE(State.Routes.At(3).CheckThread.load(), nullptr);
    // Addresses are compared to show that the thread works on the state's own objects and not on
    // copies.
    const TPollContext& polled = State.Routes.At(3).CheckThread.load()->Context;
    EXPECT_EQ(&polled.Route, &State.Routes.At(3));
    EXPECT_EQ(&polled.Received, &State.StatReceived);
    EXPECT_EQ(polled.MsgDir, Home.Path());
    EXPECT_EQ(&polled.Files, &State.ReceivedFiles);
    EXPECT_EQ(State.Routes.At(3).Phone.load()->Smsc, "+79168999100");
    // No port was set for route 2: the default is built from the route number.
    EXPECT_EQ(State.Routes.At(2).PortStr, "COM2 baud=19200");

    // Route 1 has the same prefix and comes first, but it has no link, so route 3 is chosen. The
    // second number fits route 3's other prefix, 8.
    EXPECT_EQ(SelectRoute(State.Routes, "+79021234567"), 3);
    EXPECT_EQ(SelectRoute(State.Routes, "89101234567"), 3);
    EXPECT_FALSE(SelectRoute(State.Routes, "79101234567").has_value());
    // The connection is made on the polling thread, possibly after StartRoutes has returned, so
    // the report is waited for.
    EXPECT_TRUE(reports.WaitFor("COM3: connect to phone SIEMENS S45"));
}

TEST_F(RouteStartup, FirstConnectedRouteWinsAndSnppSendsThroughIt)
{
    Sim = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM1",
                                             std::vector<std::string>{"--outbox", Home.Path() + "out1.txt"});
    auto sim2 = std::make_unique<TPhoneSimProcess>(Home.Path() + "dev/COM2",
                                                   std::vector<std::string>{"--outbox", Home.Path() + "out2.txt"});
    // Both routes get the same prefix, so only their order decides.
    for (int n : {1, 2}) {
        Set(n, "GsmEn", "True");
        Set(n, "GsmPhoneType", "1");
        Set(n, "GsmPhonePrefix", "7");
    }
    StartRoutes(State, {}, QuickPolls());
    ASSERT_EQ(SelectRoute(State.Routes, "+79021234567"), 1);

    // Collects the calls around the send: true when it begins, false when it ends.
    std::vector<bool> told;
    const TSnppRouteFinder finder = SnppRouteFinder(State.Routes, [&told](bool Sending) { told.push_back(Sending); }, Records);
    const std::optional<TSnppRoute> route = finder("+79021234567");
    ASSERT_TRUE(route.has_value());
    EXPECT_EQ(route->Send("+79021234567", u"Привет", "127.0.0.1"), TSnppSendOutcome::Sent);
    EXPECT_EQ(told, (std::vector<bool>{true, false})) << "through the send step";
    const std::string submitted = ReadTextFile(Home.Path() + "out1.txt");
    // Four hex digits per letter: the first, U+041F, gives 041F, and six letters give 24 digits.
    EXPECT_NE(submitted.find("041F04400438043204350442"), std::string::npos)
        << "the text went out in UCS2: " << submitted;
    EXPECT_TRUE(ReadTextFile(Home.Path() + "out2.txt").empty());
    const std::vector<TFinishedSend> kept = Records.SendsSoFar();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].Sent);
    EXPECT_EQ(kept[0].RouteNo, 1);
    EXPECT_EQ(kept[0].Text, u"Привет");
    // Begins with 8, while both routes cover only 7.
    EXPECT_FALSE(finder("89021234567").has_value());

    // Closing the port drops the link, so the choice moves on to route 2.
    State.Routes.At(1).Phone.load()->ClosePort();
    EXPECT_EQ(SelectRoute(State.Routes, "+79021234567"), 2);
}

// The restart waits while a route's phone is inside a send, and no longer.
TEST_F(RouteStartup, RestartWaitsUntilNoRouteIsSending)
{
    // No pause at the start and a limit of 5000 ms.
    TRestarter restarter("/bin/true", {"true"}, TRestartTimes{0, 5000, 5});
    // Set before the start of the routes: the test gives the restarter no probe itself, so
    // StartRoutes has to connect it to them.
    State.Restarter = &restarter;
    StartRoutes(State, {}, QuickPolls());
    TPhone& phone = *State.Routes.At(2).Phone.load();
    // The hold is made here, before the thread starts, so the wait below cannot begin ahead of it.
    std::thread sender([hold = std::make_unique<TSendHold>(phone.Link)]() mutable {
        SleepMs(300);
        hold.reset();
    });
    const int64_t start = NowMs();
    restarter.WaitUntilQuiet();
    const int64_t waited = NowMs() - start;
    sender.join();
    // The 300 ms may begin a little before the clock is read, hence 250. Staying under 4000 shows
    // that the release ended the wait, not the limit.
    EXPECT_GE(waited, 250);
    EXPECT_LT(waited, 4000);
}

} // namespace
