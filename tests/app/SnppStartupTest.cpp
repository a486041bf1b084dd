/*
 * Covers the start of the SNPP interface: its settings with their defaults, the report texts and
 * the server itself on a local port. StartSnppInterface takes the settings, stores a server in the
 * application state whether or not it could start, and notes there whether it was enabled. A test
 * client then speaks the protocol to a started server. The state does not free that server, so a
 * small wrapper does it here.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/RawClient.h"
#include "tests/support/SnppTestClient.h"
#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "app/SnppStartup.h"
#include "snpp/SnppServer.h"
#include "storage/SettingsFile.h"

namespace {

// Owns the server that the start leaves in the state. Open connections are waited for first,
// because they may still be using the server when the test body ends. The pointer can be null if a
// test stops early.
struct TStartedApp {
    TGatewayState App;
    ~TStartedApp()
    {
        if (App.SnppServer)
            WaitNoConnections(*App.SnppServer);
        delete App.SnppServer;
    }
};

} // namespace

TEST(SnppStartup, ReadsTheSettingsWithTheirDefaults)
{
    // A writable array, because mkdtemp puts the final name into it.
    char pattern[] = "/tmp/qarn-snpp-XXXXXX";
    const std::string dir = mkdtemp(pattern);
    {
        TSettingsFile config(dir + "/qarn.cfg");
        const TSnppSettings defaults = ReadSnppSettings(config);
        EXPECT_TRUE(defaults.Enabled);
        EXPECT_EQ(defaults.Port, 444);
        EXPECT_EQ(defaults.MaxConnections, 100);
        // The session is declared after the settings file and so ends before it. The block closes
        // both, and the values below therefore come from the file and not from memory.
        TSettingsWriteSession session = config.BeginWrite();
        config.WriteBool("SnppEn", false);
        config.WriteInteger("SnppPort", 2444);
        config.WriteInteger("SnppMaxConnect", 7);
    }
    TSettingsFile reopened(dir + "/qarn.cfg");
    const TSnppSettings read = ReadSnppSettings(reopened);
    EXPECT_FALSE(read.Enabled);
    EXPECT_EQ(read.Port, 2444);
    EXPECT_EQ(read.MaxConnections, 7);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(SnppStartup, ReportsStartedDisabledAndFailed)
{
    struct TRow {
        bool Enabled, Started;
        int Kind;
        const char* Text;
    } rows[] = {
        {true, true, KindState, "Start SNPP interface on port 2444"},
        {true, false, KindError, "Cannot start SNPP interface on port 2444"},
        {false, false, KindState, "SNPP interface on port 2444 disabled"},
    };
    for (const TRow& row : rows) {
        // The outcome of the start matters only for an enabled interface; a disabled one is
        // reported as a state and not as an error.
        const TSnppStartReport report = SnppStartReport(row.Enabled, row.Started, 2444);
        EXPECT_EQ(report.Kind, row.Kind) << row.Text;
        EXPECT_EQ(report.Text, row.Text);
    }
    // The banner ends with a space, and the server adds " ready" to it, which is why the greeting
    // in the next test has two spaces there.
    EXPECT_EQ(SnppBanner("1.0.2.80"), "Qarn 1.0.2.80 - SNPP to SMS gateway ");
}

TEST(SnppStartup, StartsAnEnabledServerWithTheBridge)
{
    const int port = FreePort();
    TStartedApp started;
    started.App.VersionText = "1.0.2.80";
    started.App.AdminUser = "admin";
    started.App.AdminPassword = "qom";
    StartSnppInterface(started.App, {true, port, 3}, nullptr);
    ASSERT_NE(started.App.SnppServer, nullptr);
    EXPECT_TRUE(started.App.SnppEnabled);
    EXPECT_TRUE(started.App.SnppServer->Active());
    EXPECT_EQ(started.App.SnppServer->MaxConnections(), 3);

    TSnppTestClient client(port);
    EXPECT_EQ(client.ReadLine(), "220 Qarn 1.0.2.80 - SNPP to SMS gateway  ready\r\n");
    // All three commands go out in one write, so the server must split them into lines itself and
    // answer in order.
    client.Send("LOGI admin qom\r\nPAGE 79021234567\r\nQUIT\r\n");
    EXPECT_EQ(client.ReadToEnd(), "250 Login Accepted\r\n550 Error, Invalid Pager ID\r\n")
        << "no route is set up, so no number is served";
    client.Close();
    // LOGI, PAGE and QUIT make three: the refused page counts as a request too.
    EXPECT_EQ(started.App.StatSnppRequests.TotalCount(), 3);
}

TEST(SnppStartup, LeavesADisabledOrBlockedServerInactive)
{
    // Keeps the port occupied for the whole test. The disabled round does not depend on that, but
    // the enabled one fails to start because of it.
    TSnppServer holder;
    const int port = StartOnFreePort(holder);
    ASSERT_NE(port, 0);
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "port in use" : "disabled");
        TStartedApp started;
        StartSnppInterface(started.App, {enabled, port, 100}, nullptr);
        ASSERT_NE(started.App.SnppServer, nullptr) << "the server exists either way";
        // This tells what the settings asked for, not whether the server runs; Active tells that.
        EXPECT_EQ(started.App.SnppEnabled, enabled);
        EXPECT_FALSE(started.App.SnppServer->Active());
        EXPECT_EQ(started.App.SnppServer->Port(), port);
    }
}
