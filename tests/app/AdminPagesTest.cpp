/*
 * Drives the administrator pages through a real local HTTP server and compares the replies with
 * text built from the built-in page templates. The fixture ties one gateway state to a temporary
 * directory, a settings file, an event log, a message store and three routes, and starts the
 * server last. The tests send raw HTTP/1.0 requests, then check the reply, what reached the
 * settings file and what was posted to the main message queue. That queue outlives a single test,
 * so the fixture empties it during set-up. Expected pages depend on the order of the placeholders
 * in a template, not on the markup around them.
 */
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/GatewayState.h"
#include "app/MainMessages.h"
#include "auth/Password.h"
#include "app/Restart.h"
#include "app/RouteBeats.h"
#include "app/WebStartup.h"
#include "tests/support/SiteFixture.h"
#include "phone/Phone.h"
#include "events/EventLog.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "resources/HtmlResources.h"
#include "snpp/SnppServer.h"
#include "store/open/OpenStore.h"
#include "storage/SettingsFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/RawClient.h"
#include "web/Dispatchers.h"
#include "web/PageRegistry.h"
#include "routing/RouteTable.h"
#include "web/LogPage.h"
#include "web/SetupPage.h"
#include "web/StatePage.h"
#include "web/Template.h"

namespace {

// Ends in its own line break, so it fits straight between a request line and the blank line that
// closes the headers.
const std::string Credentials = "Authorization: Basic YWRtaW46c2VjcmV0\r\n"; // admin:secret

// The whole reply, with no body after the headers: comparing for equality also shows that nothing
// of the protected page is sent along.
const std::string Challenge = "HTTP/1.0 401 Authorization Required\r\n"
                              "Server: Qarn Server 1.2.3.4\r\n"
                              "WWW-Authenticate: Basic realm=\"\"\r\n"
                              "\r\n";

// Content-Length counts bytes, so Body must already be in the encoding that is sent; a Cyrillic
// letter in UTF-8 counts as 2.
std::string Html(const std::string& Body)
{
    return "HTTP/1.0 200 OK\r\nServer: Qarn Server 1.2.3.4\r\nContent-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body;
}

// The built-in page Name cut at its placeholders, with Values between the pieces in order.
std::string Filled(const char* Name, const std::vector<std::string>& Values)
{
    const std::string page = HtmlResource(Name);
    const std::string mark = "#includevar";
    std::string filled;
    size_t from = 0;
    // Each round copies the text up to the next placeholder, adds the value and goes on behind the
    // placeholder. Inserted values are not searched, so a value that itself reads #includevar
    // stays as it is. For "a#includevarb" and the value "X" the result is "aXb".
    for (const std::string& value : Values) {
        // There must be no more values than placeholders: past the last one find gives npos, the
        // rest of the page is copied and from wraps round to a small offset. With fewer values the
        // remaining placeholders stay in the text.
        const size_t at = page.find(mark, from);
        filled += page.substr(from, at - from) + value;
        from = at + mark.size();
    }
    return filled + page.substr(from);
}

// Headers is empty or made of whole lines, each with its line break, because Content-Length
// follows directly.
std::string Post(const std::string& Headers, const std::string& Body)
{
    return "POST /setup.htm HTTP/1.0\r\n" + Headers + "Content-Length: " + std::to_string(Body.size()) + "\r\n\r\n" +
           Body;
}

// A counter that has not ticked shows its total in every window.
std::string Counted(int Total)
{
    // A total of 2 gives "2 / 2 / 2 (2)".
    const std::string n = std::to_string(Total);
    return n + " / " + n + " / " + n + " (" + n + ")";
}

// A moment as the state page shows it ("25.12.2026 17:03:10", local time), by the C library.
std::string LocalMoment(int64_t EpochMs)
{
    // Integer division drops the milliseconds: 1000 and 1999 give the same text.
    const time_t seconds = EpochMs / 1000;
    tm local{};
    localtime_r(&seconds, &local);
    // The format gives 19 characters and a closing null, so 32 bytes are enough.
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

// Does not wait: the result is empty when nothing is queued. Taking removes the message, so a
// second call tells whether another one was posted.
std::optional<TMainMessage> PostedMessage() { return MainMessages().Take(0); }

} // namespace

// The administrator pages behind a real server, with the site context start-up would make over
// a state of the test's own: a settings file, an event log, a paging server that is not
// started and three routes.
class AdminPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        TGatewayState& app = State;
        app.VersionText = "1.2.3.4";
        // Pages hold their answer back until this flag is set, so without it the requests of the
        // other tests would get no reply.
        app.StartupDone.store(true);
        // The store and the log are given paths below these two directories, so the directories
        // come first.
        ASSERT_TRUE(CreateDirectory(Dir.Path + "Data"));
        ASSERT_TRUE(CreateDirectory(Dir.Path + "Log"));
        app.DataPath = Dir.Path + "Data/";
        Store = OpenMessageStore(app.DataPath);
        // The state holds bare pointers; the fixture keeps the ownership of what they point to.
        app.Store = Store.get();
        Own = std::make_unique<TOwnRoutes>(TOwnRoutes{app.Routes, *Store, "gw1", 10'000});
        app.OwnRoutes = Own.get();
        Config = std::make_unique<TSettingsFile>(Dir.Path + "qarn.cfg");
        app.ConfigFile = Config.get();
        Log.SetBaseName(Dir.Path + "Log/qarn");
        Log.SetMaxSize(5000);
        Log.SetMaxCount(7);
        app.EventLog.store(&Log);
        Snpp.SetPort(4444);
        Snpp.SetMaxConnections(9);
        app.SnppServer = &Snpp;
        app.SnppEnabled = true;
        app.AdminUser = "admin";
        // The state gets only the hash, while the requests carry the plain password, so every
        // accepted login here passes through the hash check.
        app.AdminPassword = HashPassword("secret").value();
        // A file that exists and can be run, so a save gets as far as posting the restart message.
        // No main loop runs here to act on it.
        Restarter = std::make_unique<TRestarter>("/bin/true", std::vector<std::string>{"qarn"});
        app.Restarter = Restarter.get();
        // The routes differ on purpose: route 2 is disabled and has quotes and angle brackets in
        // its port text, route 3 has angle brackets in its prefix and an ampersand as its centre,
        // so both pages have something to escape.
        SetRoute(1, Phones[0].get(), true, "COM1 baud=19200", "7902\r\n7910");
        SetRoute(2, Phones[1].get(), false, "COM2 \"x\"<y>", "");
        SetRoute(3, Phones[2].get(), true, "COM3", "<8>");
        Phones[0]->Smsc = "+7902";
        Phones[2]->Smsc = "&";
        RegisterWebPages(app.Pages,
                         {.Setup = HandleSetup, .Send = {}, .State = HandleState, .Log = HandleLog, .SendRules = {}, .Messages = {}});
        // The server works on this very object, not on a copy: the credentials test changes
        // AdminUser here after the start and expects the change to count.
        SiteContext = SiteContextOf(app);
        Site = StartSiteServer(SiteContext, app.VersionText);
        ASSERT_TRUE(Site);
        // The pages show the port the server really listens on, which is known only once it has
        // started.
        app.WebServer = Site.get();
        // A message left over from an earlier test would be taken for one that this test caused.
        while (PostedMessage()) {
        }
    }

    // Route numbers count from 1, while the Phones array counts from 0. The route gets a bare
    // pointer and Phones stays the owner.
    void SetRoute(int No, TPhone* Phone, bool Enabled, const std::string& PortStr, const std::string& Prefix)
    {
        TRoute& route = State.Routes.At(No);
        route.Phone.store(Phone);
        route.PortStr = PortStr;
        route.PhonePrefix = Prefix;
        route.Enabled.store(Enabled);
    }

    // The leading :: reaches the free helper. Without it the name would mean this one-argument
    // member and the call would not compile.
    std::string Exchange(const std::string& Request) { return ::Exchange(Site->Port, Request); }

    // Gives "-" for a setting the file lacks, which keeps it apart from one stored as an empty
    // text. Config is the same object the pages write through.
    std::string Stored(const std::string& Name)
    {
        std::string text;
        return Config->Lookup(Name, text) ? text : "-";
    }

    // The form with every setting as the browser would post it unchanged, SNPP unticked.
    static std::string FormBody(const std::string& LogSize)
    {
        // A plus sign stands for a space and %0D%0A for the line break between two prefixes. An
        // unticked box is simply absent from a posted form, which is how SNPP is switched off
        // here. The fixed 8080 in p11 lets the tests recognise a save by HttpPort, and the empty
        // p62 leaves the password as it was.
        return "mode=2&p10=1&p11=8080&p12=100&p21=4444&p22=9&p110=1&p150=1&p120=COM1+baud%3D19200&p130=%2B7902"
               "&p140=7902%0D%0A7910&p151=2&p121=COM2+%22x%22%3Cy%3E&p131=&p141=&p112=1&p122=COM3&p132=%26"
               "&p142=%3C8%3E&p61=admin&p62=&p63=" + LogSize + "&p64=7";
    }

    // Members are destroyed in reverse order: the server goes first, then the context and the
    // state, then the phones, the store, the log and the settings file they point to, and the
    // directory last. A server declared further up would outlive objects it still serves.
    TTempDir Dir;
    std::unique_ptr<TSettingsFile> Config;
    TEventLog Log;
    TSnppServer Snpp;
    std::unique_ptr<TMessageStore> Store;
    std::unique_ptr<TOwnRoutes> Own;
    std::unique_ptr<TRestarter> Restarter;
    // The third phone has no family; for it the form test expects an empty fill where the other
    // two have their type options.
    std::array<std::unique_ptr<TPhone>, 3> Phones = {std::make_unique<TPhone>(TPhoneFamily::NokiaFrames),
                                                     std::make_unique<TPhone>(TPhoneFamily::SiemensAt),
                                                     std::make_unique<TPhone>(std::nullopt)};
    TGatewayState State;
    TSiteContext SiteContext;
    std::unique_ptr<THttpServer> Site;
};

TEST_F(AdminPages, SetupWithoutRightCredentialsGetsTheChallenge)
{
    struct TCase {
        const char* Name;
        std::string Header;
        // The name the server expects, not the one sent: the "wrong user" row sends the usual
        // credentials and changes the server's side, so only the case of a letter differs.
        const char* AdminUser;
    } cases[] = {
        {"no header", "", "admin"},
        {"wrong password", "Authorization: Basic YWRtaW46c2VjcmVU\r\n", "admin"}, // admin:secreT
        {"wrong user", Credentials, "Admin"},
        {"empty password", "Authorization: Basic YWRtaW46\r\n", "admin"}, // admin:
        {"not base64", "Authorization: Basic !!!!\r\n", "admin"},
    };
    for (const TCase& row : cases) {
        SiteContext.AdminUser = row.AdminUser;
        EXPECT_EQ(Exchange("GET /setup.htm?mode=1 HTTP/1.0\r\n" + row.Header + "\r\n"), Challenge) << row.Name;
        EXPECT_EQ(Exchange(Post(row.Header, FormBody("5000"))), Challenge) << row.Name << ", save";
    }
    // One check after the loop covers all five posts: any that got through would have left 8080 in
    // the file and a message in the queue.
    EXPECT_EQ(Stored("HttpPort"), "-") << "no save without credentials";
    EXPECT_FALSE(PostedMessage());
}

TEST_F(AdminPages, FormShowsTheRunningServerEscaped)
{
    const std::string nokia = "<option value=\"1\" selected>Nokia</option><option value=\"2\">Siemens</option>";
    const std::string siemens = "<option value=\"1\">Nokia</option><option value=\"2\" selected>Siemens</option>";
    // Values follow the order of the placeholders, with routes 1 to 3 side by side for each kind
    // of field. Quotes, angle brackets and ampersands are expected as entities, so a stored text
    // can neither end an attribute nor open a tag. Each prefix text begins with a line feed, even
    // the empty one.
    const std::string expected = Filled(
        "setup", {"checked", "checked", std::to_string(Site->Port), "4444", "100", "9",  // interfaces
                  "checked", "", "checked", nokia, siemens, "",                          // enable, type
                  "COM1 baud=19200", "COM2 &quot;x&quot;&lt;y&gt;", "COM3",             // port modes
                  "+7902", "", "&amp;",                                                 // centres
                  "\n7902\r\n7910", "\n", "\n&lt;8&gt;",                                // prefixes
                  "admin", "", "5000", "7", "checked"});
    EXPECT_EQ(Exchange("GET /setup.htm?mode=1 HTTP/1.0\r\n" + Credentials + "\r\n"), Html(expected));
    // The expected text equals the reply checked above, so this shows that the password box
    // arrives empty and neither the password nor its hash goes to the browser.
    EXPECT_NE(expected.find("type=\"password\" name=\"p62\" size=\"30\" value=\"\""), std::string::npos);
    // A posted form without a mode, or another mode, shows the form too.
    EXPECT_EQ(Exchange(Post(Credentials, "mode=x&p11=1")), Html(expected));
    // The post with p11=1 did carry a port, but only a save may store it.
    EXPECT_EQ(Stored("HttpPort"), "-");
}

TEST_F(AdminPages, ABadValueWritesNothingAndIsNamed)
{
    // An old value that must survive: it shows that a refused save does not overwrite, while the
    // "-" checks below show that it does not add either.
    Config->WriteInteger("HttpPort", 1234);
    const std::string body = FormBody("abc");
    // Replaces the empty p62 field: the text before it, the new password, then everything from
    // "&p63" on.
    const std::string withPassword = body.substr(0, body.find("p62=")) + "p62=n3w" + body.substr(body.find("&p63"));
    EXPECT_EQ(Exchange(Post(Credentials, withPassword)),
              Html(Filled("setuperr", {"Invalid value in LogSize: not a decimal integer"})));
    // The bad LogSize stands near the end of the form, after many valid fields. A handler that
    // stored values while still reading them would have left some of these behind.
    for (const char* kept : {"admUser", "admPsw", "LogSize", "LogCount", "SnppEn", "GsmEn1", "GsmPhonePrefix3"})
        EXPECT_EQ(Stored(kept), "-") << kept;
    EXPECT_EQ(Stored("HttpPort"), "1234");
    EXPECT_FALSE(PostedMessage()) << "no restart";
    // The running server still asks for the password it started with.
    EXPECT_EQ(Exchange(Post("Authorization: Basic YWRtaW46bjN3\r\n", body)), Challenge); // admin:n3w
}

TEST_F(AdminPages, GoodSaveRestarts)
{
    // The form posts an empty password, which means no change, so this text must still be there
    // after the save.
    Config->WriteString("admPsw", "kept");
    EXPECT_EQ(Exchange(Post(Credentials, FormBody("5000"))), Html(Filled("setupok", {"Server restarting..."})));
    const std::optional<TMainMessage> message = PostedMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, TMainMessage::Kind::RestartInPlace);
    // Form values are not stored as they come: type 1 becomes 0 and type 2 becomes 1, the missing
    // SNPP box becomes F, and the encoded texts are stored decoded, with a real line break between
    // the prefixes.
    const std::pair<const char*, const char*> stored[] = {
        {"admPsw", "kept"},          {"HttpPort", "8080"},    {"SnppEn", "F"},
        {"GsmPhoneType1", "0"},      {"GsmPhoneType2", "1"},  {"GsmPortStr2", "COM2 \"x\"<y>"},
        {"GsmPhonePrefix1", "7902\r\n7910"},                  {"GsmSmsc3", "&"},
        {"GsmPhonePrefix3", "<8>"},  {"LogSize", "5000"},
    };
    for (const auto& [name, value] : stored)
        EXPECT_EQ(Stored(name), value) << name;
}

TEST_F(AdminPages, SaveWhoseRestartCannotRunKeepsTheSettings)
{
    // Error code 2 is ENOENT, as no such file exists. The settings are kept although the restart
    // is refused, so the administrator need not enter them again.
    TRestarter broken("/nonexistent/qarn", {"qarn"});
    State.Restarter = &broken;
    EXPECT_EQ(Exchange(Post(Credentials, FormBody("5000"))),
              Html(Filled("setupok", {"Can not restart server, error code: 2"})));
    EXPECT_FALSE(PostedMessage());
    EXPECT_EQ(Stored("HttpPort"), "8080");
}

TEST_F(AdminPages, SaveKeepsWhatAnotherWriterStoredMeanwhile)
{
    // Config has now used the file itself, so its own view can be out of date once the tool below
    // has changed it.
    Config->WriteString("HttpPort", "1");
    {
        // The settings tool, a writer with its own view of the file.
        TSettingsFile tool(Dir.Path + "qarn.cfg");
        // The session and the tool both end with the block, so the tool has finished writing
        // before the form is posted.
        const TSettingsWriteSession session = tool.BeginWrite();
        ASSERT_TRUE(tool.WriteString("DataPath", "/srv/site"));
        ASSERT_TRUE(tool.WriteString("HttpPort", "2"));
    }
    EXPECT_EQ(Exchange(Post(Credentials, FormBody("5000"))), Html(Filled("setupok", {"Server restarting..."})));
    // A new object reads the file afresh, so the checks do not rest on what Config remembers.
    TSettingsFile reread(Dir.Path + "qarn.cfg");
    EXPECT_EQ(reread.ReadString("DataPath", "-"), "/srv/site");
    EXPECT_EQ(reread.ReadString("HttpPort", "-"), "8080");
    size_t ports = 0;
    // Adds 1 for each match. Reading HttpPort back as 8080 would not by itself reveal a second,
    // older record of the same name.
    for (const TSetting& setting : reread.ReadAll())
        ports += setting.Name == "HttpPort";
    EXPECT_EQ(ports, 1u) << "one record per setting";
}

TEST_F(AdminPages, StateShowsInterfacesRoutesAndCounters)
{
    TPhone& first = *Phones[0];
    // This is what makes route 1 "started". Phone 2 gets no such change, so its route shows as
    // "not started" although it is enabled.
    first.Link.Apply({TLinkChange::PortOpened});
    first.PortNumber.Set("1");
    first.NetworkCode.Set("250 99");
    first.NetworkStatus.Set("home");
    first.Lac.Set("1A2B");
    // A value that looks like a placeholder must appear as plain text and not swallow the value
    // meant for the next one.
    first.CellId.Set("#includevar");
    first.Model.Set("<b>&");
    first.FirmwareVersion.Set("V 1");
    first.PhoneState.Set("ok");
    first.RfLevel.Set("31");
    first.BatteryLevel.Set("80");
    first.PowerSource.Set("battery");
    first.MemoryUsed.store(3);
    first.MemoryFree.store(7);
    first.SmsUnread.store(1);
    first.SmsTotal.store(2);
    // With route 2 switched on and route 3 switched off, the "Active" row covers all three of its
    // texts.
    State.Routes.At(2).Enabled.store(true);
    Phones[1]->PortNumber.Set("2");
    Phones[1]->NetworkCode.Set("\xCC\xD2\xD1"); // the operator's name in Windows-1251
    State.Routes.At(3).Enabled.store(false);
    TGatewayState& app = State;
    app.StatSent.Increment();
    app.StatSent.Increment();
    app.StatNotSent.Increment();
    app.StatReceived.Increment();
    // Route 1's phone answered, sent at 1 and failed at 2; route 3 received at 3.
    State.Routes.At(1).Activity.Answer.store(TPhoneAnswer::Answers);
    // Moments are in milliseconds, so 1000 is second 1.
    State.Routes.At(1).Activity.NoteSent(1000);
    State.Routes.At(1).Activity.NoteError("send: no link <\xCC>", 2000);
    State.Routes.At(3).Activity.NoteReceived(3000);
    // Queued long enough ago that the shown ages hold for half a minute; a sent message and
    // a number no route covers are not in any queue.
    const int64_t now = NowMs();
    // Stores one message with a chosen creation time and returns its id. The message carries no
    // route; the page has to find the route from the number.
    const auto queue = [this](const char* Number, int64_t CreatedMs) {
        TNewMessage m;
        m.Number = Number;
        m.Text = "queued";
        return Store->Enqueue({m}, CreatedMs)[0];
    };
    // 11,250 seconds: shown as 3 h 07 min until 11,280 seconds are reached.
    queue("+79021110000", now - ((3 * 60 + 7) * 60 + 30) * 1000);
    // Also route 1, through its second prefix, but younger: the queue length becomes 2 while the
    // oldest age stays with the message above.
    queue("79101110000", now - 30'000);
    // 95,430 seconds, more than a day, to show that hours go on counting past 24: 26 h 30 min.
    queue("+81110000", now - ((26 * 60 + 30) * 60 + 30) * 1000);
    // 27.5 hours old, older than the queued messages that count, so including it by mistake would
    // change an age on the page.
    queue("+5550000", now - 99'000'000);
    const int64_t sent = queue("+79029990000", now - 99'000'000);
    // The longer prefix 7902999 fits only the message that is to be sent; the other 7902 message
    // stays queued.
    ASSERT_TRUE(Store->Claim({"t", 1, {"7902999"}, now, 60'000}));
    ASSERT_TRUE(Store->EndAttempt({sent, "t", TMessageState::Sent, now, 0, "", {}, 0}).Held);

    const std::string route1State = "ok<br>RF Level: 31<br>Battery Level: 80<br>Power Source: battery<br>Memory Used: "
                                    "3<br>Memory Free: 7<br>SMS Unread: 1<br>SMS Total: 2";
    // What a phone shows before it has reported anything: empty texts, but 0 for the numbers.
    const std::string emptyState = "<br>RF Level: <br>Battery Level: <br>Power Source: <br>Memory Used: 0"
                                   "<br>Memory Free: 0<br>SMS Unread: 0<br>SMS Total: 0";
    const std::string emptyNetwork = "Network code: <br>Network status: <br>LAC: <br>CellID: ";
    const std::string emptyInfo = "Model: <br>ProductionCode: <br>Hardware version: <br>Firmware version: ";
    // Each row is a heading followed by routes 1 to 3. The port comes from what the phone
    // reported, not from the route's port text, so route 3 shows a bare "COM".
    const std::string routes =
        Filled("state2", {"Active", "started", "not started", "disabled"}) +
        Filled("state2", {"Port", "COM1", "COM2", "COM"}) +
        Filled("state2", {"Network info", "Network code: 250 99<br>Network status: home<br>LAC: 1A2B<br>CellID: #includevar",
                          "Network code: \xD0\x9C\xD0\xA2\xD0\xA1<br>Network status: <br>LAC: <br>CellID: ", emptyNetwork}) +
        Filled("state2", {"Phone info",
                          "Model: &lt;b&gt;&amp;<br>ProductionCode: <br>Hardware version: <br>Firmware version: V 1",
                          emptyInfo, emptyInfo}) +
        Filled("state2", {"Phone state", route1State, emptyState, emptyState}) +
        Filled("state2", {"Last sent", LocalMoment(1000), "never", "never"}) +
        Filled("state2", {"Last received", "never", "never", LocalMoment(3000)}) +
        Filled("state2", {"Last error", LocalMoment(2000) + "<br>send: no link &lt;\xD0\x9C&gt;", "never", "never"}) +
        Filled("state2", {"Queue length", "2", "0", "1"}) +
        Filled("state2", {"Oldest queued", "3 h 07 min", "none", "26 h 30 min"});

    struct TCase {
        const char* Name;
        bool SnppEnabled;
        const char* SnppActive;
    } cases[] = {{"SNPP on but not started", true, "not started"}, {"SNPP switched off", false, "disabled"}};
    for (const TCase& row : cases) {
        app.SnppEnabled = row.SnppEnabled;
        // The connection of the row before ends on its own thread after its reply.
        for (int i = 0; i < 500 && Site->Connections() > 0; ++i)
            SleepMs(10);
        // Read again for each row, because every request raises the total by one.
        const int requests = app.StatHttpRequests.TotalCount() + 1; // this one counts
        // The one active connection is the one carrying this request, which is why the loop above
        // waits for the previous one to end.
        const std::string interfaces =
            Filled("state1", {"Active", "started", row.SnppActive}) +
            Filled("state1", {"TCP/IP port", std::to_string(Site->Port), "4444"}) +
            Filled("state1", {"Active connections", "1", "0"}) +
            Filled("state1", {"Requests: min/hour/day (total)", Counted(requests), Counted(app.StatSnppRequests.TotalCount())});
        const std::string counters =
            Filled("state3", {"Sent messages: min/hour/day (total)", Counted(app.StatSent.TotalCount())}) +
            Filled("state3", {"Not sent messages: min/hour/day (total)", Counted(app.StatNotSent.TotalCount())}) +
            Filled("state3", {"Receive messages: min/hour/day (total)", Counted(app.StatReceived.TotalCount())});
        // No credentials are sent: the state page answers without them, unlike the setup and log
        // pages.
        EXPECT_EQ(Exchange("GET /state.htm?mode=1 HTTP/1.0\r\n\r\n"),
                  Html(Filled("state", {"1.2.3.4", interfaces, routes, counters})))
            << row.Name;
    }
}

TEST_F(AdminPages, PagesWaitUntilStartUpHasMadeWhatTheyShow)
{
    // The listener serves while start-up still makes the SNPP server.
    TGatewayState& app = State;
    app.StartupDone.store(false);
    app.SnppServer = nullptr;
    // Raw clients let both requests stay open at the same time, before either has an answer.
    TRawClient state(Site->Port);
    TRawClient setup(Site->Port);
    state.Send("GET /state.htm?mode=1 HTTP/1.0\r\n\r\n");
    setup.Send("GET /setup.htm?mode=1 HTTP/1.0\r\n" + Credentials + "\r\n");
    std::string early;
    // The connection must not end within 300 ms, and not even a status line may have arrived.
    EXPECT_FALSE(state.WaitForEnd(300, &early));
    EXPECT_EQ(early, "");
    EXPECT_FALSE(setup.WaitForEnd(50, &early)) << "the form shows the SNPP port too";
    EXPECT_EQ(early, "");
    // The server pointer is set before the flag: a page that sees the flag may use the pointer at
    // once.
    app.SnppServer = &Snpp;
    app.StartupDone.store(true);
    // Storing a value does not wake threads blocked in a wait on the atomic, and two requests may
    // be waiting, so all are notified.
    app.StartupDone.notify_all();
    const std::string page = state.ReadToEnd();
    EXPECT_NE(page.find("<td>TCP/IP port</td><td>" + std::to_string(Site->Port) + "</td><td>4444</td>"),
              std::string::npos)
        << page;
    EXPECT_TRUE(setup.ReadToEnd().starts_with("HTTP/1.0 200 OK\r\n"));
}

TEST_F(AdminPages, LogPageShowsTheCurrentFileNewestFirstInPages)
{
    Log.SetMaxSize(0); // one file for them all
    // 54 events, odd ones red and even ones navy, so the two newest rows differ in colour.
    for (int i = 1; i <= LogPageRows + 4; ++i)
        Log.AddEvent(i % 2 != 0 ? clRed : clNavy, "row " + std::to_string(i) + " <\xCF>");
    const auto page = [this](const std::string& Query, const std::string& Authorization) {
        return Exchange("GET /log.htm?mode=1" + Query + " HTTP/1.0\r\n" + Authorization + "\r\n");
    };
    EXPECT_EQ(page("", ""), Challenge);
    EXPECT_EQ(page("", "Authorization: Basic YWRtaW46d3Jvbmc=\r\n"), Challenge) << "admin:wrong";

    // The file's own first row and 54 more: 55 rows, 50 on page 1 and 5 on page 2.
    const std::string first = page("", Credentials);
    EXPECT_NE(first.find(", 55 rows, newest first"), std::string::npos);
    EXPECT_NE(first.find("Page 1 of 2 <a href=\"log.htm?mode=1&amp;page=2\">Older</a>"), std::string::npos);
    const std::string newest = "<td style=\"color: #000080\">row 54 &lt;\xD0\x9F&gt;</td></tr>";
    const std::string next = "<td style=\"color: #FF0000\">row 53 &lt;\xD0\x9F&gt;</td></tr>";
    ASSERT_NE(first.find(newest), std::string::npos);
    EXPECT_LT(first.find(newest), first.find(next));
    // Page 1 runs from row 54 down to row 5. The space after the number in the pattern keeps "row
    // 5" from matching "row 54".
    EXPECT_NE(first.find(">row 5 &lt;"), std::string::npos);
    EXPECT_EQ(first.find(">row 4 &lt;"), std::string::npos);
    // A page that is not a number, or lies past the last one, falls back to page 1.
    EXPECT_EQ(page("&page=x", Credentials), first);
    EXPECT_EQ(page("&page=3", Credentials), first);

    const std::string second = page("&page=2", Credentials);
    EXPECT_NE(second.find("<a href=\"log.htm?mode=1&amp;page=1\">Newer</a> Page 2 of 2</p>"), std::string::npos);
    EXPECT_NE(second.find(">row 4 &lt;"), std::string::npos);
    EXPECT_EQ(second.find(">row 5 &lt;"), std::string::npos);
    EXPECT_NE(second.find(">Создан файл регистрации "), std::string::npos) << "the file's first row, in UTF-8";
}
