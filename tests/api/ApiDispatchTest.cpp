#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "api/ApiContext.h"
#include "api/ApiDispatch.h"
#include "api/TokenBook.h"
#include "api/TokenSetting.h"
#include "auth/ApiToken.h"
#include "auth/LoginThrottle.h"
#include "events/TrafficCounter.h"
#include "storage/SettingsFile.h"
#include "tests/support/RawClient.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestServer.h"

// The call table reads targets with their "/" as they came: a call it does not know is named
// so in the error, while the request's event row names the path as the site's events always
// have. A target written with "\" is no API path at all.
TEST(ApiDispatch, NamesTheRequestedPathAndKeepsTheEventRow)
{
    TTempDir dir;
    TSettingsFile settings(dir.Path + "qarn.cfg");
    settings.WriteString(TokenSettingKey("shop"), TokenSettingValue({"shop", ApiTokenHash("qarn_shop"), 0}));
    TTokenBook tokens(dir.Path + "qarn.cfg");
    TLoginThrottle throttle;
    TTrafficCounter requests;
    TApiContext api;
    api.Tokens = &tokens;
    api.LoginThrottle = &throttle;
    api.HttpRequests = &requests;
    TReportCapture reports; // outlives the server
    std::atomic<bool> answered = false;
    const auto answer = [&](THttpConnection& Client) { answered = HandleApiRequest(api, Client); };
    const auto server = StartTestServer({.OnGet = answer, .OnPost = answer});

    struct TCase {
        std::string Line;
        std::string Message;
        std::string Event;
    };
    for (const TCase& c : {
             TCase{"GET /api/v1/nothing", "no call GET api/v1/nothing", "127.0.0.1 - GET api\\v1\\nothing 404"},
             TCase{"POST /API/v1/Messages/abc", "no call POST api/v1/messages/abc",
                   "127.0.0.1 - POST api\\v1\\messages\\abc 404"},
         }) {
        SCOPED_TRACE(c.Line);
        const std::string reply =
            Exchange(server->Port, c.Line + " HTTP/1.0\r\nAuthorization: Bearer qarn_shop\r\nContent-Length: 0\r\n\r\n");
        EXPECT_TRUE(answered);
        EXPECT_TRUE(reply.starts_with("HTTP/1.0 404 ")) << reply;
        EXPECT_NE(reply.find("\"message\":\"" + c.Message + "\""), std::string::npos) << reply;
        EXPECT_TRUE(reports.WaitFor(c.Event));
    }

    EXPECT_EQ(Exchange(server->Port, "GET /api\\v1\\routes HTTP/1.0\r\nAuthorization: Bearer qarn_shop\r\n\r\n"), "");
    EXPECT_FALSE(answered);
}
