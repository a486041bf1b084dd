/*
 * Checks the HTML of the messages list against rows recorded in a temporary store. A query passes
 * from the test to the page function, which fetches its rows through a lister callback bound to
 * the store, and the returned string is then searched for exact markup. Ids follow the order of
 * recording, so the paging links, which carry ids, can be expected as fixed numbers. The fixture
 * is built anew for each test, so rows added by one do not shift the ids of another.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/StoreListing.h"
#include "app/WebStartup.h"
#include "store/sqlite/SqliteMessageStore.h"
#include "tests/support/SiteFixture.h"
#include "tests/support/TempDir.h"
#include "web/MessagesPage.h"

namespace {

// The messages page over a real store file: sends, a received message and one refused.
class MessagesPageOverStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three records get ids 1, 2 and 3 in this order, and the paging test counts on it.
        // Their times of 1000, 2000 and 3000 ms after the epoch show up on the page as 00:00:01Z
        // to 00:00:03Z on 1970-01-01.
        RegisterWebPages(Site.Pages, {});
        Store.Record({true, "+79021234567", "<b>bold</b> & more", TMessageState::Sent, 2, 1, "ref 17", std::nullopt}, 1000);
        Store.Record({true, "+79021234567", "refused", TMessageState::Failed, 1, 2, "+CMS ERROR: 38", std::nullopt}, 2000);
        Store.Record({false, "+79101199508", "Приве", TMessageState::Received, 3, 1, "", 1109150325000}, 3000);
    }

    std::string Page(const TMessageQuery& Query)
    {
        // The page sees the store through this callback alone, so the query it passes on may
        // differ from the one given here. The lambda holds this fixture by pointer and is used up
        // before the function returns.
        const TMessageLister list = [this](const TMessageQuery& Q) { return ListStored(Store, Q); };
        return MessagesPage(Site.Context, list, Query);
    }

    TTempDir Dir;
    TSqliteMessageStore Store{Dir.Path + "qarn.db"};
    TTestSite Site;
};

TEST_F(MessagesPageOverStore, ListsNewestFirstEscapedWithStateRouteTimesAndError)
{
    // An empty query sets no filter and no position, so all three rows come back.
    const std::string page = Page({});
    // The offsets of the three cells stand for the order of the rows: a smaller offset is higher
    // on the page. They have to be checked against npos first, since npos is the largest value and
    // would satisfy the last comparison by accident.
    const size_t received = page.find("<td>Приве</td>");
    const size_t refused = page.find("<td>refused</td>");
    const size_t sent = page.find("<td>&lt;b&gt;bold&lt;/b&gt; &amp; more</td>");
    ASSERT_NE(received, std::string::npos) << page;
    ASSERT_NE(refused, std::string::npos);
    ASSERT_NE(sent, std::string::npos);
    EXPECT_LT(received, refused);
    EXPECT_LT(refused, sent);
    EXPECT_NE(page.find("<td>failed</td><td>1</td><td>2</td><td>1970-01-01 00:00:02Z</td><td>1970-01-01 "
                        "00:00:02Z</td><td>+CMS ERROR: 38</td><td>-</td></tr>"),
              std::string::npos);
    // Received: recorded at 3 s, stamped by the centre on 23.02.2005 at 11:18:45 in zone +2.
    EXPECT_NE(page.find("<td>1970-01-01 00:00:03Z</td><td>1970-01-01 00:00:03Z</td><td></td>"
                        "<td>2005-02-23 09:18:45Z</td></tr>"),
              std::string::npos);
    // The escaped form was found above; this makes sure that the raw markup is not on the page as
    // well.
    EXPECT_EQ(page.find("<b>bold"), std::string::npos);
    EXPECT_NE(page.find("3 messages, newest first"), std::string::npos);
    // Three rows fit on one page, so there is no paging link. The search minds case, so the words
    // "newest first" in the count line do not match "Newest".
    EXPECT_EQ(page.find("Older"), std::string::npos);
    EXPECT_EQ(page.find("Newest"), std::string::npos);
}

TEST_F(MessagesPageOverStore, FiltersByStateAndNumberAndKeepsThemInTheForm)
{
    // The query holds the state, the number, the row limit and the id to go before, where 0 means
    // no position. An empty string leaves that filter out.
    const std::string failed = Page({"failed", "", MessagesPageRows, 0});
    EXPECT_NE(failed.find("<td>refused</td>"), std::string::npos);
    EXPECT_EQ(failed.find("Приве"), std::string::npos);
    EXPECT_NE(failed.find("name=\"state\" value=\"failed\""), std::string::npos);
    const std::string sender = Page({"", "+79101199508", MessagesPageRows, 0});
    EXPECT_NE(sender.find("Приве"), std::string::npos);
    EXPECT_EQ(sender.find("refused"), std::string::npos);
    // An unknown state gives an empty list with a count of 0, not an error and not the unfiltered
    // list.
    EXPECT_NE(Page({"no such", "", MessagesPageRows, 0}).find("0 messages"), std::string::npos);
}

TEST_F(MessagesPageOverStore, PagesGoOlderFromTheLastShownAndBackToTheNewest)
{
    // These get ids 4 to 53 and share one time, so the time alone cannot order them.
    for (int i = 0; i < MessagesPageRows; ++i)
        Store.Record({true, "+79020000000", "bulk", TMessageState::Sent, 1, 1, "", std::nullopt}, 4000);
    const std::string first = Page({"sent", "", MessagesPageRows, 0});
    EXPECT_NE(first.find("50 messages"), std::string::npos);
    // The bulk, ids 53 down to 4, fills the page; the first send, id 1, is older.
    EXPECT_NE(first.find("state=sent&amp;number=&amp;before=4\">Older</a>"), std::string::npos);
    // Before id 4 there are ids 1 to 3, but 2 failed and 3 was received, so the state filter
    // leaves just id 1.
    const std::string older = Page({"sent", "", MessagesPageRows, 4});
    EXPECT_NE(older.find("1 messages"), std::string::npos);
    EXPECT_NE(older.find("&amp; more"), std::string::npos);
    EXPECT_NE(older.find("\">Newest</a>"), std::string::npos);
    EXPECT_EQ(older.find("Older"), std::string::npos);
    // Newer from the oldest shown is the first page again, and nothing is newer than that.
    EXPECT_NE(older.find("state=sent&amp;number=&amp;after=1\">Newer</a> 1 messages"), std::string::npos);
    // The fifth field asks for rows newer than an id. Newer than 1 and sent are ids 4 to 53,
    // exactly one full page.
    const std::string newer = Page({"sent", "", MessagesPageRows, 0, 1});
    EXPECT_NE(newer.find("\">Newest</a> 50 messages, newest first <a "), std::string::npos) << newer;
    EXPECT_EQ(newer.find("Newer"), std::string::npos);
    // Compared from the first data row to the end of the page, so the rows, their order and all
    // that follows the table must agree. The parts before it differ, since this page has a link to
    // the newest and the first page has none.
    EXPECT_EQ(newer.substr(newer.find("<tr><td>")), first.substr(first.find("<tr><td>")));
    EXPECT_EQ(first.find("Newer"), std::string::npos);
}

} // namespace
