/*
 * Checks the pager number rules, the login comparison and the bridge that turns a paging query
 * into an answer. The bridge tests build a query, pass it through Ask and compare the result the
 * bridge wrote into it. Behind the bridge stands a fake route that records what it was given, so a
 * test can tell a refusal made before the route from a failure reported by it. The counters are
 * then compared with the number of requests and sends made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snpp/SnppBridge.h"
#include "snpp/SnppLogin.h"
#include "snpp/SnppPagerId.h"
#include "tests/support/FakeRoute.h"

namespace {

// Takes the query by value, so the tables' rows stay unchanged. The result is preset to Accepted:
// a refusal or failure must be written by the bridge, while an operation it leaves alone reads as
// accepted.
TSnppAnswer Ask(TSnppBridge& Bridge, TSnppOperation Operation, TSnppQuery Query = {})
{
    Query.Operation = Operation;
    Query.Result = TSnppAnswer::Accepted;
    Bridge.Answer(Query);
    return Query.Result;
}

TSnppQuery Page(const std::string& PagerId, const std::string& Message = {})
{
    TSnppQuery prm;
    prm.PagerId = PagerId;
    prm.Message = Message;
    return prm;
}

// User and password travel as one string, as in "admin qom"; separating or matching them is left
// to the code under test.
TSnppQuery Logi(const std::string& Text)
{
    TSnppQuery prm;
    prm.LoginText = Text;
    return prm;
}

} // namespace

TEST(SnppPagerId, AcceptsOnlyPlusAndDecimalDigitsAboveZero)
{
    // Two limits apply independently: at most 19 characters including the sign, and a value from 1
    // to 9223372036854775807. So "9223372036854775808" has a permitted length but is one too
    // large, and "+9223372036854775807" has a permitted value but is 20 characters long.
    struct TRow {
        const char* Text;
        bool Valid;
    } rows[] = {
        {"12345", true},
        {"+12345", true},
        {"00012", true},
        {"1", true},
        {"9223372036854775807", true},  // 19 digits, the largest value
        {"+922337203685477580", true},  // 19 characters with the sign
        {"9223372036854775808", false}, // out of range
        {"12345678901234567890", false}, // 20 characters
        {"+9223372036854775807", false}, // 20 characters with the sign
        {"", false},
        {"+", false},
        {"0", false},
        {"+0", false},
        {"000", false},
        {"-5", false},
        {"12a", false},
        {"0x1F", false},
        {"$1F", false},
        {" 123", false},
        {"12345 ", false},
        {"++1", false},
        {"1+2", false},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(IsValidPagerId(row.Text), row.Valid) << '"' << row.Text << '"';
}

TEST(SnppLogin, ComparesLoginAndPasswordExactly)
{
    // The accepted rows equal user, one space and password, so a password may itself contain a
    // space. With an empty password the space may be missing: both "admin" and "admin " match.
    // Nothing is trimmed and case counts.
    struct TRow {
        const char* LoginText;
        const char* User;
        const char* Password;
        bool Accepted;
    } rows[] = {
        {"admin qom", "admin", "qom", true},
        {"admin QOM", "admin", "qom", false},
        {"Admin qom", "admin", "qom", false},
        {"admin qom ", "admin", "qom", false},
        {"admin  qom", "admin", "qom", false},
        {"admin qo", "admin", "qom", false},
        {"admin qomm", "admin", "qom", false},
        {"admin", "admin", "qom", false},
        {"admin", "admin", "", true},
        {"admin ", "admin", "", true},
        {"", "", "", true},
        {"", "admin", "", false},
        {"admin pass word", "admin", "pass word", true},
        {"adminqom", "admin", "qom", false},
        {"qom admin", "admin", "qom", false},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(SnppLoginMatches(row.LoginText, row.User, row.Password), row.Accepted)
            << '"' << row.LoginText << "\" against \"" << row.User << "\" / \"" << row.Password << '"';
}

TEST(SnppLogin, ConstantTimeEqualsIsPlainEquality)
{
    // The values cover a prefix, a difference in the last character and a repetition: "abcabc"
    // against "abc" would pass if the comparison started the shorter string again. One side is
    // made a std::string because == on two char pointers compares addresses.
    for (const char* given : {"", "a", "ab", "abc", "abd", "abcabc", "b"})
        for (const char* secret : {"", "a", "abc", "abcabc"})
            EXPECT_EQ(ConstantTimeEquals(given, secret), std::string(given) == secret) << given << " / " << secret;
}

TEST(SnppBridge, AnswersEveryOperation)
{
    TBridgedRoute bridged;
    TFakeRoute& route = bridged.Route;
    TSnppBridge& bridge = bridged.Bridge;
    struct TRow {
        const char* Name;
        TSnppOperation Operation;
        TSnppQuery Query;
        TSnppAnswer Result;
    } rows[] = {
        {"every client is greeted", TSnppOperation::Connect, {}, TSnppAnswer::Accepted},
        {"administrator login", TSnppOperation::Login, Logi("admin qom"), TSnppAnswer::Accepted},
        {"password in another case", TSnppOperation::Login, Logi("admin Qom"), TSnppAnswer::Refused},
        {"login without password", TSnppOperation::Login, Logi("admin"), TSnppAnswer::Refused},
        {"number with a route", TSnppOperation::CheckPager, Page("79021234567"), TSnppAnswer::Accepted},
        {"plus sign", TSnppOperation::CheckPager, Page("+79021234567"), TSnppAnswer::Accepted},
        {"number without a route", TSnppOperation::CheckPager, Page("89021234567"), TSnppAnswer::Refused},
        {"trailing space", TSnppOperation::CheckPager, Page("79021234567 "), TSnppAnswer::Refused},
        {"hexadecimal", TSnppOperation::CheckPager, Page("0x7F"), TSnppAnswer::Refused},
        {"activate", TSnppOperation::Activate, {}, TSnppAnswer::Accepted},
        {"deactivate", TSnppOperation::Deactivate, {}, TSnppAnswer::Accepted},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(Ask(bridge, row.Operation, row.Query), row.Result) << row.Name;
    // Refused requests count as well: the 11 rows must give 11.
    EXPECT_EQ(bridged.Counts.Requests.TotalCount(), static_cast<int32_t>(std::size(rows)))
        << "every request counts once";
    // No row uses Send, so checking a number must not hand anything to the route.
    EXPECT_TRUE(route.Sent.empty());
}

TEST(SnppBridge, HexadecimalIdsNeverReachARouteOfPrefixZero)
{
    // With prefix "0" the fake route would take "0x1F" too, so its refusal can only come from the
    // number check. "01" shows that the route does serve such numbers.
    TBridgedRoute bridged("0");
    EXPECT_EQ(Ask(bridged.Bridge, TSnppOperation::CheckPager, Page("0x1F")), TSnppAnswer::Refused);
    EXPECT_EQ(Ask(bridged.Bridge, TSnppOperation::CheckPager, Page("01")), TSnppAnswer::Accepted);
}

TEST(SnppBridge, SendsThroughTheRouteAndCounts)
{
    TBridgedRoute bridged;
    TFakeRoute& route = bridged.Route;
    TSnppBridge& bridge = bridged.Bridge;

    TSnppQuery hello = Page("+7902", "Hello");
    hello.PeerAddress = "10.0.0.5";
    EXPECT_EQ(Ask(bridge, TSnppOperation::Send, hello), TSnppAnswer::Accepted);
    // The outcome stays set for the calls that follow until it is changed again.
    route.Outcome = TSnppSendOutcome::NotSent;
    EXPECT_EQ(Ask(bridge, TSnppOperation::Send, Page("7910", "again")), TSnppAnswer::Failed);
    route.Outcome = TSnppSendOutcome::TooLarge;
    EXPECT_EQ(Ask(bridge, TSnppOperation::Send, Page("7910", "huge")), TSnppAnswer::Refused)
        << "a text over 255 parts gets the traffic overrun reply";
    // TooLarge is still set here, yet the answer is Failed and not Refused, because no route takes
    // a number starting with 8 and the outcome is never asked for.
    EXPECT_EQ(Ask(bridge, TSnppOperation::Send, Page("8910", "nowhere")), TSnppAnswer::Failed) << "no route: not sent";

    // The route records a text before reporting its outcome, so the two unsuccessful sends are
    // listed too; only "8910" is absent.
    ASSERT_EQ(route.Sent.size(), 3u);
    EXPECT_EQ(route.Sent[0], std::make_pair(std::string("+7902"), std::string("Hello")));
    EXPECT_EQ(route.Peers[0], "10.0.0.5") << "the route reports the client's address";
    EXPECT_EQ(bridged.Counts.Sent.TotalCount(), 1);
    // Both NotSent and TooLarge count as not sent, although the client gets different answers for
    // them.
    EXPECT_EQ(bridged.Counts.NotSent.TotalCount(), 2) << "a number without a route is not counted";
    // All four requests count, including the one without a route.
    EXPECT_EQ(bridged.Counts.Requests.TotalCount(), 4);
}

TEST(SnppBridge, WithoutRoutesNoNumberIsServed)
{
    TSnppCounts counts;
    // A null route finder is a permitted setup: the bridge must answer without calling it. The
    // same missing route gives Refused for a number check and Failed for a send.
    TSnppBridge bridge(counts.Counters(), {"admin", "qom"}, nullptr);
    EXPECT_EQ(Ask(bridge, TSnppOperation::CheckPager, Page("79021234567")), TSnppAnswer::Refused);
    EXPECT_EQ(Ask(bridge, TSnppOperation::Send, Page("79021234567", "x")), TSnppAnswer::Failed);
    EXPECT_EQ(counts.NotSent.TotalCount(), 0);
}
