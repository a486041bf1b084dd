// The send page's checks of its two fields, each refusal with its page text, its report and
// one count as not sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/PhoneFixture.h"
#include "tests/support/PhoneSimProcess.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/SiteFixture.h"
#include "phone/Phone.h"
#include "http/HttpRequest.h"
#include "web/SendPage.h"

namespace {

// One form that the page must refuse, with the wording expected in each place it appears.
struct TRefusalCase {
    const char* Name;
    std::string FormData;
    std::string Cause;  // the page's text after "Cause: "
    std::string Report; // the event's text
};

const std::string NoRoute = "Can not find suitable active GSM interface to send SMS message to phone number ";
const std::string Stem = "Can not send SMS message - ";

// The cases also fix the order of the checks: with both fields missing, the text is the one
// complained about. Sizes are tested on both sides of the limit, 1024 bytes passing and 1025
// failing, and they count bytes: 512 + 513 = 1025. Twenty nines are short enough for the length
// check, which refuses 21 characters, but exceed 64 bits. Cause holds the HTML-escaped number and
// Report the raw one, so "<b>1" differs between them.
std::vector<TRefusalCase> RefusalCases()
{
    return {
        {"empty text", "p1=79021234567&p2=", "Empty message text", Stem + "empty message text"},
        {"empty text, no number either", "p2=", "Empty message text", Stem + "empty message text"},
        {"1025 bytes", "p1=79021234567&p2=" + std::string(1025, 'a'), "Message text too large",
         Stem + "message text too large (1025 bytes)"},
        {"1025 bytes of two-byte characters", "p1=7&p2=" + std::string(512, 'b') + std::string(513, '\xD0'),
         "Message text too large", Stem + "message text too large (1025 bytes)"},
        {"empty number", "p1=&p2=Hi", "Empty phone number", Stem + "empty phone number"},
        {"blanks only", "p1=+%20%09&p2=Hi", "Empty phone number", Stem + "empty phone number"},
        {"21 characters", "p1=123456789012345678901&p2=Hi", "Phone number too large: 123456789012345678901",
         Stem + "Phone number too large: 123456789012345678901"},
        {"inner blanks", "p1=%2B7+902+123&p2=Hi", "Invalid phone number: +7 902 123",
         Stem + "invalid phone number: +7 902 123"},
        {"zero", "p1=0&p2=Hi", "Invalid phone number: 0", Stem + "invalid phone number: 0"},
        {"negative", "p1=-5&p2=Hi", "Invalid phone number: -5", Stem + "invalid phone number: -5"},
        {"beyond 64 bits", "p1=99999999999999999999&p2=Hi", "Invalid phone number: 99999999999999999999",
         Stem + "invalid phone number: 99999999999999999999"},
        {"markup in the number is escaped", "p1=%3Cb%3E1&p2=Hi", "Invalid phone number: &lt;b&gt;1",
         Stem + "invalid phone number: <b>1"},
        {"trimmed and valid, but no route", "p1=++%2B79021234567+%0D%0A&p2=Hi", NoRoute + "+79021234567",
         NoRoute + "+79021234567"},
        {"exactly 1024 bytes pass the text check", "p1=7&p2=" + std::string(1024, 'c'), NoRoute + "7", NoRoute + "7"},
    };
}

// A site with the send page's two result pages.
struct TSendSite : TTestSite {
    // The base constructor has already pointed the context at Pages, so registering here is enough
    // for SendPage to find both.
    TSendSite()
    {
        Pages.RegisterPage("sentok");
        Pages.RegisterPage("senterr");
    }
};

TEST(SendPage, RefusalsGiveTheirTextsAndCountOnceAsNotSent)
{
    // Shared by the whole table, so the counters keep growing and each case compares with the
    // values read just before its call. No route is set up, which is why even a valid number ends
    // in NoRoute.
    TSendSite site;
    for (const TRefusalCase& c : RefusalCases()) {
        SCOPED_TRACE(c.Name);
        // New for each case, so it holds the lines of this one call; its destructor removes the
        // sinks before the next case installs its own.
        TReportCapture reports;
        THttpRequest request;
        request.PeerAddress = "10.0.0.5";
        request.FormData = c.FormData;
        const int32_t notSent = site.NotSent.TotalCount();
        const int32_t sent = site.Sent.TotalCount();

        const std::string page = SendPage(site.Context, request);

        EXPECT_NE(page.find("Message was not sent."), std::string::npos);
        // The closing tag pins the end of the cause, so extra text after it fails the case as
        // well.
        EXPECT_NE(page.find("Cause: " + c.Cause + "</p>"), std::string::npos) << page;
        // Comparing the whole list also catches a second report.
        EXPECT_EQ(reports.All(), std::vector<std::string>{c.Report});
        EXPECT_EQ(site.NotSent.TotalCount(), notSent + 1);
        EXPECT_EQ(site.Sent.TotalCount(), sent);
    }
}

// A send through route 1 as the phone answers it: the page, the report and the counter.
struct TOutcomeCase {
    const char* Name;
    // Passed to the phone as it is; nullopt is the case of a phone without a family, which fails
    // with code 25.
    std::optional<TPhoneFamily> Family;
    std::vector<std::string> SimOptions;
    bool Sent;
    std::string Page;   // the result text on the page
    std::string Report; // empty: nothing is reported
};

// Must agree with the number in the test's form data and with the phone's Smsc set there.
const std::string Via = " to phone +79021234567 via SMSC +79168999100";

// The page shows the text escaped ("Hi &amp; bye") and the report shows it raw. Both carry the
// sender's address, which comes from PeerAddress and not from the form. The simulator's options
// make the failures: "--cms-error 38" comes back as phone error code 38, "--silent" as "No link".
std::vector<TOutcomeCase> OutcomeCases()
{
    return {
        {"sent", TPhoneFamily::SiemensAt, {}, true,
         "phone: +79021234567<br>text: Hi &amp; bye  ip:10.0.0.5<br>sms parts: 1",
         "Send SMS message from phone on serial port COM1" + Via + ": Hi & bye  ip:10.0.0.5, sms parts 1"},
        {"refused by the network (19)", TPhoneFamily::SiemensAt, {"--cms-error", "38"}, false,
         "Can not send SMS message from phone on serial port COM1" + Via +
             ", phone error code 38, text: Hi &amp; bye  ip:10.0.0.5",
         "Can not send SMS message from phone on serial port COM1" + Via + ", phone error code 38"},
        {"phone silent (3)", TPhoneFamily::SiemensAt, {"--silent"}, false,
         "Can not connect to phone (or phone not responding) on serial port COM1, phone error code No link",
         "Can not connect to phone (or phone not responding) on serial port COM1, phone error code No link"},
        {"a phone without a family (25)", std::nullopt, {}, false,
         "Can not send (error code 25) SMS message to phone on serial port COM1, phone error code ", ""},
    };
}

TEST(SendPage, EveryPhoneAnswerGivesItsPageReportAndCount)
{
    TSendSite site;
    TRoute& route = site.Routes.At(1);
    // Matches the number +79021234567, so the cases also expect the leading plus not to hinder the
    // choice of route.
    route.PhonePrefix = "7";
    for (const TOutcomeCase& c : OutcomeCases()) {
        SCOPED_TRACE(c.Name);
        TTempDir home;
        const std::string devDir = home.Path() + "dev/";
        std::filesystem::create_directory(devDir);
        // Declared after home and before phone, so the port's user goes first on destruction, then
        // the simulator, then the directory.
        TPhoneSimProcess sim(devDir + "COM1", c.SimOptions);
        TPhone phone(c.Family, SilentLimits());
        phone.Smsc = "+79168999100";
        // Returns from the test on failure, which is harmless at this point because the route does
        // not refer to phone yet.
        ASSERT_TRUE(phone.OpenPort(devDir, "COM1"));
        // The pointer is set before the route is enabled and cleared after it is disabled, so an
        // enabled route has its phone.
        route.Phone.store(&phone);
        route.Enabled.store(true);
        TReportCapture reports;
        THttpRequest request;
        request.PeerAddress = "10.0.0.5";
        request.FormData = "p1=%2B79021234567&p2=Hi+%26+bye";
        const int32_t sent = site.Sent.TotalCount();
        const int32_t notSent = site.NotSent.TotalCount();
        std::vector<bool> busy;
        // Refers to this iteration's vector, so each case has to install its own callback before
        // it sends.
        site.Context.RouteBusy = [&busy](bool Busy) { busy.push_back(Busy); };

        const std::string page = SendPage(site.Context, request);

        route.Enabled.store(false);
        // phone dies at the end of the iteration while the route lives on in site, so the pointer
        // must not stay. The checks below come after this and need no route.
        route.Phone.store(nullptr);
        EXPECT_NE(page.find(c.Sent ? "Message sent successfully." : "Message was not sent."), std::string::npos);
        // A success has no "Cause: " before its text, so the prefix is added for failures alone.
        EXPECT_NE(page.find((c.Sent ? "" : "Cause: ") + c.Page + "</p>"), std::string::npos) << page;
        EXPECT_EQ(reports.All(), c.Report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Report});
        // Exactly one of the two counters moves, by one: a sent message gives +1 and +0, a failed
        // one +0 and +1.
        EXPECT_EQ(site.Sent.TotalCount(), sent + (c.Sent ? 1 : 0));
        EXPECT_EQ(site.NotSent.TotalCount(), notSent + (c.Sent ? 0 : 1));
        // Checked after failures too: a send that ends in an error must also clear the flag.
        EXPECT_FALSE(phone.Link.Now().Sending);
        // The order matters as well as the count: one true, then one false, even when the phone
        // refuses or stays silent. The extra parentheses keep the macro from splitting its
        // argument at the comma.
        EXPECT_EQ(busy, (std::vector<bool>{true, false})) << "the route is busy around the send";
    }
}

} // namespace
