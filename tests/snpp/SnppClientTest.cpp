// The paging server with the bridge, spoken to by Debian's Net::SNPP client.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/FakeRoute.h"
#include "tests/support/SnppTestClient.h"
#include "snpp/SnppBridge.h"
#include "snpp/SnppServer.h"

namespace {

// Runs the command through the shell and returns its standard output; error output is included
// only if the command redirects it. The result is empty when the pipe can't be opened, and the
// exit status is dropped, so callers judge by the text alone.
std::string RunCommand(const std::string& Command)
{
    std::string output;
    FILE* pipe = popen(Command.c_str(), "r");
    if (pipe == nullptr)
        return output;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    // Waits for the command to end.
    pclose(pipe);
    return output;
}

} // namespace

TEST(SnppClient, NetSnppLogsInAndSendsThroughTheRoute)
{
    TBridgedRoute bridged;
    TFakeRoute& route = bridged.Route;
    TSnppBridge& bridge = bridged.Bridge;
    TSnppServer server;
    server.SetBanner("Qarn 1.0.2.80 - SNPP to SMS gateway ");
    // The handler holds a reference to the bridge. Since bridged is declared before server, it is
    // destroyed after it.
    server.SetOnRequest([&bridge](TSnppQuery& Query) { bridge.Answer(Query); });
    const int port = StartOnFreePort(server);
    ASSERT_NE(port, 0);

    // The shell quotes keep the first text one argument, while 'second' and 'message' arrive as
    // two.
    const std::string output = RunCommand(std::string("perl ") + SNPP_CLIENT_SCRIPT + " " + std::to_string(port) +
                                   " admin qom +79021234567 'Hello from Net::SNPP' 'second' 'message' 2>&1");
    EXPECT_EQ(output, "login ok 250 Login Accepted\n"
                      "send ok 250 Message Sent Successfully\n"
                      "page ok 250 Pager ID Accepted\n"
                      "data ok 250 Message OK\n"
                      "send ok 250 Message Sent Successfully\n");
    // Sends are recorded on the server's connection threads, so they must be finished before the
    // test reads the list without a lock.
    EXPECT_TRUE(WaitNoConnections(server));
    ASSERT_EQ(route.Sent.size(), 2u);
    EXPECT_EQ(route.Sent[0], std::make_pair(std::string("+79021234567"), std::string("Hello from Net::SNPP")));
    EXPECT_EQ(route.Sent[1].second, "secondmessage") << "DATA lines join with nothing between them";
    EXPECT_EQ(bridged.Counts.Sent.TotalCount(), 2);
    // MESS and DATA raise no request of their own; the message text arrives with the send.
    EXPECT_EQ(bridged.Counts.Requests.TotalCount(), 6) << "connect, login, page, send, page, send";

    // Only the first 49 characters are compared, which ends the expected text inside "Password".
    EXPECT_EQ(RunCommand(std::string("perl ") + SNPP_CLIENT_SCRIPT + " " + std::to_string(port) +
                  " admin wrong 7 m 2>&1").substr(0, 49),
              "login failed 550 Error, Invalid LoginID or Passwo");
    EXPECT_TRUE(WaitNoConnections(server));
}
