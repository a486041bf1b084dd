/*
 * Runs GET, HEAD and POST requests against a real site server and compares the complete reply and
 * the reported event with expected text. The fixture prepares a data directory and a few pages,
 * some with handlers that echo form fields or fail, and starts the server last. Tables of cases
 * then go through one check, which sends the request and takes the newest shown event line. The
 * server, the site and the count of lines already seen last for a whole test, so the rows of a
 * table run in order against the same state.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "http/HttpConnection.h"
#include "platform/FileSystem.h"
#include "resources/HtmlResources.h"
#include "tests/support/TempDir.h"
#include "tests/support/RawClient.h"
#include "tests/support/SiteFixture.h"
#include "events/Colors.h"
#include "events/ReportEvent.h"
#include "tests/support/ReportCapture.h"
#include "web/Dispatchers.h"
#include "web/PageRegistry.h"
#include "web/Template.h"

namespace {

// The number must match the version given to StartSiteServer in SetUp, since replies are compared
// byte for byte.
const std::string Server = "Server: Qarn Server 1.2.3.4\r\n";

// Header order and line ends count too. The length is the body's size in bytes.
std::string Ok(const std::string& Type, const std::string& Body)
{
    return "HTTP/1.0 200 OK\r\n" + Server + "Content-Type: " + Type + "\r\nContent-Length: " +
           std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

std::string Html(const std::string& Body) { return Ok("text/html; charset=utf-8", Body); }

// ShownPath goes into the page as given, so a row with markup must pass the escaped form, while
// its event text keeps the raw one.
std::string NotFound(const std::string& ShownPath)
{
    const std::string body = "<HTML><HEAD><TITLE>Qarn Harrowmede sms gateway</TITLE></HEAD><BODY>File: \"" +
                             ShownPath + "\" not found</BODY></HTML>";
    return "HTTP/1.0 404 Not Found\r\n" + Server + "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Text colours of the kinds the dispatchers report.
constexpr TColor Served = clBlue;      // 30
constexpr TColor Missing = clDarkRed;  // 31
constexpr TColor Failed = clRed;       // 100
// LastEvent gives this, with an empty text, when no line was added.
constexpr TColor Nothing = 0;

struct TSiteCase {
    const char* Name;
    std::string Request;
    std::string Reply;
    TColor EventColor; // Nothing: no event
    std::string Event;
};

} // namespace

// The site with its dispatchers behind a real server, a data directory and pages of its own,
// and the shown event lines as the witness of reported events.
class Dispatchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectory(Data));
        TestSite.Context.DataPath = Data;
        TPageRegistry& pages = TestSite.Pages;
        pages.RegisterPage("about");
        // The handlers echo a form field, so the reply shows what was parsed from the request.
        pages.RegisterPage("setup", [](const TSiteContext&, THttpConnection& Client) {
            SendHtml(Client, "setup " + Client.Request.GetField("p61"));
        });
        pages.RegisterPage("send", [](const TSiteContext&, THttpConnection& Client) {
            SendHtml(Client, FillFirstPlaceholder(Client.Request.GetField("p1"), "sent #includevar"));
        });
        // Sets a status, sends part of a reply and then throws, so that a test can see both what
        // had already reached the client and which request details the error event carries.
        pages.RegisterPage("state", [](const TSiteContext&, THttpConnection& Client) {
            Client.Request.StatusText = "Bad";
            Client.Request.StatusCode = 7;
            Client.SendString("partial");
            throw std::runtime_error("broken state");
        });
        pages.RegisterPage("index");
        // Started only after the data path and the pages are in place, so the first request
        // already meets the finished site.
        Site = StartSiteServer(TestSite.Context, "1.2.3.4");
        ASSERT_TRUE(Site);
    }

    // Creates no directories: a test must make "Docs" before writing "Docs/Page.TXT".
    void WriteData(const std::string& Name, const std::string& Content)
    {
        std::ofstream(Data + Name, std::ios::binary) << Content;
    }

    // The newest event line (unstamped: the test installs no tick); Nothing when none.
    std::pair<TColor, std::string> LastEvent()
    {
        // A new event is noticed by the count of shown lines growing since the last call. Each
        // call takes over the new count, so an event is returned once; of several new lines only
        // the last is.
        const std::vector<TShownLine> lines = Reports.Shown();
        if (lines.size() == SeenLines)
            return {Nothing, ""};
        SeenLines = lines.size();
        return {lines.back().TextColor, lines.back().Text};
    }

    // The request must come first, since LastEvent looks for the line this request added. With no
    // new line the row has to expect Nothing and an empty text.
    void Check(const TSiteCase& Row)
    {
        EXPECT_EQ(Exchange(Site->Port, Row.Request), Row.Reply) << Row.Name;
        const auto [color, text] = LastEvent();
        EXPECT_EQ(color, Row.EventColor) << Row.Name;
        EXPECT_EQ(text, Row.Event) << Row.Name;
    }

    TReportCapture Reports; // outlives the server
    TTempDir Dir;
    const std::string Data = Dir.Path + "Data/";
    size_t SeenLines = 0;
    TTestSite TestSite;
    // Declared last and therefore destroyed first, before the site, the directory and the reports
    // it works with.
    std::unique_ptr<THttpServer> Site;
};

TEST_F(Dispatchers, GetServesDataFilesThenBuiltInPages)
{
    ASSERT_TRUE(CreateDirectory(Data + "Docs"));
    WriteData("Docs/Page.TXT", "plain");
    WriteData("pic.gif", "GIF89a");
    WriteData("notes.css", "p{}");
    WriteData("send.htm", "my own form");
    // This file really exists beside the data directory, so the climbing rows show a refusal and
    // not just a missing file.
    std::ofstream(Dir.Path + "x.htm") << "outside";
    const std::string index = HtmlResource("index");
    // A path ending in a slash gets index.htm, and slashes appear as backslashes in the shown
    // path: "/docs/" is reported as docs\index.htm. A plain GET of state.htm returns the page with
    // its placeholders and does not run the page's handler. Without a leading slash the space
    // before the name stays in the path, and nothing is found.
    const TSiteCase cases[] = {
        {"root", "GET / HTTP/1.1\r\n\r\n", Html(index), Served, "127.0.0.1 - index.htm OK"},
        {"index", "GET /index.htm HTTP/1.0\r\n\r\n", Html(index), Served, "127.0.0.1 - index.htm OK"},
        {"upper case", "GET /INDEX.HTM HTTP/1.0\r\n\r\n", Html(index), Served, "127.0.0.1 - index.htm OK"},
        {"template unfilled", "GET /state.htm HTTP/1.0\r\n\r\n", Html(HtmlResource("state")), Served,
         "127.0.0.1 - state.htm OK"},
        {"data file replaces a page", "GET /send.htm HTTP/1.0\r\n\r\n", Html("my own form"), Served,
         "127.0.0.1 - send.htm OK"},
        {"text file by case", "GET /docs/page.txt HTTP/1.0\r\n\r\n", Ok("text; charset=utf-8", "plain"), Served,
         "127.0.0.1 - docs\\page.txt OK"},
        {"image has no charset", "GET /pic.gif HTTP/1.0\r\n\r\n", Ok("image/gif", "GIF89a"), Served,
         "127.0.0.1 - pic.gif OK"},
        {"unknown extension", "GET /notes.css HTTP/1.0\r\n\r\n", Ok("; charset=utf-8", "p{}"), Served,
         "127.0.0.1 - notes.css OK"},
        {"directory index missing", "GET /docs/ HTTP/1.0\r\n\r\n", NotFound("docs\\index.htm"), Missing,
         "127.0.0.1 - file docs\\index.htm not found"},
        {"climbing out", "GET /../x.htm HTTP/1.0\r\n\r\n", NotFound("..\\x.htm"), Missing,
         "127.0.0.1 - file ..\\x.htm not found"},
        {"climbing out from below", "GET /docs/../../x.htm HTTP/1.0\r\n\r\n", NotFound("docs\\..\\..\\x.htm"),
         Missing, "127.0.0.1 - file docs\\..\\..\\x.htm not found"},
        {"climbing with backslashes", "GET /..\\x.htm HTTP/1.0\r\n\r\n", NotFound("..\\x.htm"), Missing,
         "127.0.0.1 - file ..\\x.htm not found"},
        {"no leading slash", "GET index.htm HTTP/1.0\r\n\r\n", NotFound(" index.htm"), Missing,
         "127.0.0.1 - file  index.htm not found"},
        {"markup in the path is escaped", "GET /<b>&\".htm HTTP/1.0\r\n\r\n", NotFound("&lt;b&gt;&amp;&quot;.htm"),
         Missing, "127.0.0.1 - file <b>&\".htm not found"},
    };
    for (const TSiteCase& row : cases)
        Check(row);
    // Refused and missing requests are counted as well as served ones, once each: 14 rows, 14
    // requests.
    EXPECT_EQ(TestSite.HttpRequests.TotalCount(), static_cast<int>(std::size(cases)));
}

TEST_F(Dispatchers, HeadOffersOnlyDataFiles)
{
    WriteData("pic.gif", "GIF89a");
    WriteData("index.htm", "mine");
    // A data file gets the headers of a GET with its real length, 6 for "GIF89a" and 4 for "mine",
    // but no body and no event. A built-in page counts as missing here, and that reply does carry
    // a body and an event.
    const TSiteCase cases[] = {
        {"data file head", "HEAD /pic.gif HTTP/1.0\r\n\r\n",
         "HTTP/1.0 200 OK\r\n" + Server + "Content-Type: image/gif\r\nContent-Length: 6\r\n\r\n", Nothing, ""},
        {"data index head", "HEAD / HTTP/1.0\r\n\r\n",
         "HTTP/1.0 200 OK\r\n" + Server + "Content-Type: text/html; charset=utf-8\r\nContent-Length: 4\r\n\r\n",
         Nothing, ""},
        {"built-in page: not found with body", "HEAD /about.htm HTTP/1.0\r\n\r\n", NotFound("about.htm"), Missing,
         "127.0.0.1 - file about.htm not found"},
        {"climbing out", "HEAD /../x.htm HTTP/1.0\r\n\r\n", NotFound("..\\x.htm"), Missing,
         "127.0.0.1 - file ..\\x.htm not found"},
    };
    for (const TSiteCase& row : cases)
        Check(row);
}

TEST_F(Dispatchers, PostReachesHandlersOnly)
{
    // With this file in place, the 404 for about.htm shows that a post looks neither at data files
    // nor at pages without a handler.
    WriteData("about.htm", "a data file is never posted to");
    // A GET with a query is handled as a post, so the error event names POST. Handlers get decoded
    // fields (%2B becomes +) while events show the form data as sent. The setup row leaves the
    // data out, which keeps the password from the event and leaves two spaces before OK. The
    // failing row's reply is just "partial", with no status line, since the handler sent nothing
    // else before it threw.
    const TSiteCase cases[] = {
        {"page without handler", "POST /about.htm HTTP/1.0\r\n\r\n", NotFound("about.htm"), Missing,
         "127.0.0.1 - file about.htm not found"},
        {"no such page", "POST /none.htm HTTP/1.0\r\nContent-Length: 3\r\n\r\na=1", NotFound("none.htm"), Missing,
         "127.0.0.1 - file none.htm not found"},
        {"handler", "POST /send.htm HTTP/1.0\r\nContent-Length: 12\r\n\r\nmode=2&p1=42", Html("sent 42"), Served,
         "127.0.0.1 - send.htm mode=2&p1=42 OK"},
        {"query as post", "GET /send.htm?p1=%2B7902 HTTP/1.0\r\n\r\n", Html("sent +7902"), Served,
         "127.0.0.1 - send.htm p1=%2B7902 OK"},
        {"setup form data is not reported", "GET /setup.htm?p61=admin&p62=secret HTTP/1.0\r\n\r\n",
         Html("setup admin"), Served, "127.0.0.1 - setup.htm  OK"},
        {"failing handler", "GET /state.htm?x=1 HTTP/1.0\r\n\r\n", "partial", Failed,
         "Error (broken state) process HTTP request POST,state.htm,x=1,Bad  7"},
    };
    for (const TSiteCase& row : cases)
        Check(row);
}
