/*
 * Plays SNPP conversations against TSnppSession line by line and compares each reply and the
 * resulting state with fixed expectations. A scripted handler takes the place of the gateway's
 * decisions: the session passes it a query, it writes its answer into that query and keeps a copy
 * for later checks. Whole conversations sit in one table, each played on a fresh session, while
 * separate tests cover the connection check, a null handler, the contents of the queries and the
 * user id. Start has to run before the first line, because it asks about the connection, gives the
 * greeting and moves the session into the login phase.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "snpp/SnppSession.h"

namespace {

// Stands for an absent reply, so that value_or turns "no answer" into a string that compares like
// a real reply. An empty reply would still differ from it.
constexpr const char* None = "<no reply>";
// Ends in a blank, and the session puts " ready" after it, which is why the expected greeting has
// two blanks before "ready".
constexpr const char* Banner = "Qarn 1.0.2.80 - SNPP to SMS gateway ";

// Answers each operation with a fixed answer (Accepted unless given) and records what it was
// asked.
struct TScriptedHandler {
    // Only the operations that should not simply succeed need an entry. A missing one leaves the
    // query's Result at Accepted.
    std::map<TSnppOperation, TSnppAnswer> Results;
    std::vector<TSnppQuery> Calls;

    // The returned function holds a pointer to this object, so the handler must stay in place and
    // outlive the session. The tests declare it before the session, which destroys it afterwards.
    TSnppHandler Bind()
    {
        return [this](TSnppQuery& Query) {
            EXPECT_EQ(Query.Result, TSnppAnswer::Accepted) << "Result is cleared before every call";
            // Copied before the answer is filled in, so a recorded call shows the query as the
            // session handed it over, and later changes by the session do not reach the copy.
            Calls.push_back(Query);
            const auto found = Results.find(Query.Operation);
            if (found != Results.end())
                Query.Result = found->second;
        };
    }
};

// One line sent by the client and the reply it must get; Reply is None where the session must stay
// silent.
struct TExchange {
    std::string Line;
    std::string Reply;
};

// Results scripts the handler for the whole conversation, so an operation gets the same answer
// each time it is asked within one row.
struct TSessionCase {
    const char* Name;
    std::map<TSnppOperation, TSnppAnswer> Results;
    std::vector<TExchange> Exchanges; // after a successful greeting
    TSnppState Final;
};

// Must be defined above SessionCases: LoggedIn copies it while that table is being initialised,
// and objects in one source file are initialised in the order they are defined.
const std::vector<TExchange> Login = {{"LOGI admin qom", "250 Login Accepted"}};

// Puts the accepted login in front of Rest, so rows about later commands start in the command
// phase.
std::vector<TExchange> LoggedIn(std::vector<TExchange> Rest)
{
    std::vector<TExchange> all = Login;
    all.insert(all.end(), Rest.begin(), Rest.end());
    return all;
}

// The exchanges of a row share one session, so a reply depends on the lines before it. For
// example, 1000 + 24 bytes of DATA make exactly 1024 and are accepted, while 1000 + 25 make 1025:
// the lines themselves get no reply, the refusal comes at the closing dot, and the next SEND finds
// no message. In the row with three refused logins the PAGE in between does not restart the count,
// and the third refusal is still answered before the session closes.
const std::vector<TSessionCase> SessionCases = {
    {"only LOGI before login, QUIT included", {},
     {{"QUIT", "500 Error, Command Not Implemented"}, {"PAGE 123", "500 Error, Command Not Implemented"},
      {"logi admin qom", "250 Login Accepted"}},
     TSnppState::Command},
    {"refused login stays in the login phase", {{TSnppOperation::Login, TSnppAnswer::Refused}},
     {{"LOGI admin x", "550 Error, Invalid LoginID or Password"},
      {"LOGI admin x", "550 Error, Invalid LoginID or Password"}},
     TSnppState::Login},
    {"a failed login gives no reply", {{TSnppOperation::Login, TSnppAnswer::Failed}}, {{"LOGI a b", None}},
     TSnppState::Login},
    {"LOGI after login is not a command", {}, LoggedIn({{"LOGI admin qom", "500 Error, Command Not Implemented"}}),
     TSnppState::Command},
    {"unknown and empty lines", {}, LoggedIn({{"HELO", "500 Error, Command Not Implemented"},
                                              {"", "500 Error, Command Not Implemented"},
                                              {"PAG 1", "500 Error, Command Not Implemented"}}),
     TSnppState::Command},
    {"page, message, send", {},
     LoggedIn({{"PAGE 79021234567", "250 Pager ID Accepted"},
               {"MESS Hello", "250 Message OK"},
               {"SEND", "250 Message Sent Successfully"}}),
     TSnppState::Command},
    {"commands in any case, by their start, with blanks around", {},
     LoggedIn({{"page 123", "250 Pager ID Accepted"},
               {"\t MeSsAgE text", "250 Message OK"},
               {"  SEND  ", "250 Message Sent Successfully"}}),
     TSnppState::Command},
    {"same recipient twice is asked twice, another one is refused", {},
     LoggedIn({{"PAGE 123", "250 Pager ID Accepted"},
               {"PAGE 123", "250 Pager ID Accepted"},
               {"PAGE 456", "552 Max Recipients Exceeded"}}),
     TSnppState::Command},
    {"invalid pager ID", {{TSnppOperation::CheckPager, TSnppAnswer::Refused}},
     LoggedIn({{"PAGE 0", "550 Error, Invalid Pager ID"}, {"PAGE 5", "550 Error, Invalid Pager ID"}}),
     TSnppState::Command},
    {"pager check network error", {{TSnppOperation::CheckPager, TSnppAnswer::Failed}},
     LoggedIn({{"PAGE 1", "554 Failed (Network error), try again"},
               {"PAGE 2", "554 Failed (Network error), try again"}}),
     TSnppState::Command},
    {"message already entered", {},
     LoggedIn({{"MESS a", "250 Message OK"}, {"MESS b", "503 ERROR, Message Already Entered"},
               {"DATA", "503 ERROR, Message Already Entered"}}),
     TSnppState::Command},
    {"MESS without argument", {}, LoggedIn({{"MESS", "550 ERROR, Invalid Message"}}), TSnppState::Command},
    {"DATA input keeps everything as text", {},
     LoggedIn({{"DATA", "354 Begin Input; End with <CRLF>'.'<CRLF>"}, {"QUIT", None}, {"..", None},
               {"SEND", None}, {".", "250 Message OK"}}),
     TSnppState::Command},
    {"a page's text holds 1024 bytes, DATA and MESS alike", {},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"DATA", "354 Begin Input; End with <CRLF>'.'<CRLF>"},
               {std::string(1000, 'a'), None}, {std::string(24, 'b'), None}, {".", "250 Message OK"},
               {"SEND", "250 Message Sent Successfully"}, {"MESS " + std::string(1024, 'c'), "250 Message OK"}}),
     TSnppState::Command},
    {"a longer text is refused and dropped", {},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"DATA", "354 Begin Input; End with <CRLF>'.'<CRLF>"},
               {std::string(1000, 'a'), None}, {std::string(25, 'b'), None}, {"more", None},
               {".", "554 Message Failed (Traffic overrun)"}, {"SEND", "503 Error, Pager ID or Message Incomplete"},
               {"MESS " + std::string(1025, 'c'), "554 Message Failed (Traffic overrun)"},
               {"MESS short", "250 Message OK"}}),
     TSnppState::Command},
    {"empty DATA then SEND is incomplete", {},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"DATA", "354 Begin Input; End with <CRLF>'.'<CRLF>"},
               {".", "250 Message OK"}, {"SEND", "503 Error, Pager ID or Message Incomplete"}}),
     TSnppState::Command},
    {"SEND before PAGE, and a second SEND", {},
     LoggedIn({{"MESS x", "250 Message OK"}, {"SEND", "503 Error, Pager ID or Message Incomplete"},
               {"PAGE 1", "250 Pager ID Accepted"}, {"SEND", "250 Message Sent Successfully"},
               {"SEND", "503 Error, Pager ID or Message Incomplete"}}),
     TSnppState::Command},
    {"send traffic overrun", {{TSnppOperation::Send, TSnppAnswer::Refused}},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"MESS x", "250 Message OK"},
               {"SEND", "554 Message Failed (Traffic overrun)"},
               {"SEND", "503 Error, Pager ID or Message Incomplete"}}),
     TSnppState::Command},
    {"send network error consumes the page", {{TSnppOperation::Send, TSnppAnswer::Failed}},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"MESS x", "250 Message OK"},
               {"SEND", "554 Message Failed (Network error), try again"},
               {"PAGE 2", "250 Pager ID Accepted"}, {"MESS y", "250 Message OK"}}),
     TSnppState::Command},
    {"RESET drops the pending page", {},
     LoggedIn({{"PAGE 1", "250 Pager ID Accepted"}, {"MESS x", "250 Message OK"}, {"reset", "250 RESET OK"},
               {"PAGE 2", "250 Pager ID Accepted"}, {"SEND", "503 Error, Pager ID or Message Incomplete"}}),
     TSnppState::Command},
    {"ACTIVATE and DEACTIVATE quote the argument as received", {},
     LoggedIn({{"ACTIVATE 12345", "250 Number 12345 activated"},
               {"deactivate  77 ", "250 Number  77  deactivated"},
               {"ACTIVATE", "503 Error, Pager ID or Message Incomplete"},
               {"DEACTIVATE", "503 Error, Pager ID or Message Incomplete"}}),
     TSnppState::Command},
    {"ACTIVATE refused",
     {{TSnppOperation::Activate, TSnppAnswer::Refused}, {TSnppOperation::Deactivate, TSnppAnswer::Failed}},
     LoggedIn({{"ACTIVATE 1", "550 Error, Invalid Pager ID"},
               {"DEACTIVATE 1", "554 Database error occured, try again"}}),
     TSnppState::Command},
    {"a third refused login in a row closes after its reply", {{TSnppOperation::Login, TSnppAnswer::Refused}},
     {{"LOGI admin x", "550 Error, Invalid LoginID or Password"}, {"PAGE 1", "500 Error, Command Not Implemented"},
      {"LOGI admin y", "550 Error, Invalid LoginID or Password"},
      {"LOGI admin z", "550 Error, Invalid LoginID or Password"}, {"LOGI admin qom", None}},
     TSnppState::Closed},
    {"QUIT closes without a reply", {}, LoggedIn({{"quit now", None}}), TSnppState::Closed},
    {"EXIT closes without a reply", {}, LoggedIn({{"  EXIT", None}, {"PAGE 1", None}}), TSnppState::Closed},
};

} // namespace

// Gives each row its own handler and session, so no pager ID, message or count of refused logins
// carries over from one row to the next.
TEST(SnppSession, AnswersEveryCaseOfTheTable)
{
    for (const TSessionCase& row : SessionCases) {
        SCOPED_TRACE(row.Name);
        TScriptedHandler handler{row.Results, {}};
        TSnppSession session(Banner, handler.Bind(), "127.0.0.1");
        // A wrong greeting ends the whole test here, later rows included, since the replies that
        // follow would mean nothing without a successful start.
        ASSERT_EQ(session.Start(), std::optional<std::string>("220 Qarn 1.0.2.80 - SNPP to SMS gateway  ready"));
        for (const TExchange& exchange : row.Exchanges) {
            SCOPED_TRACE(exchange.Line);
            EXPECT_EQ(session.HandleLine(exchange.Line).value_or(None), exchange.Reply);
        }
        // Compared by name so that a failure prints readable states.
        EXPECT_STREQ(SnppStateName(session.State()), SnppStateName(row.Final));
    }
}

// The handler's answer to Connect has three outcomes: Accepted greets and waits for a login,
// Refused closes with a reply, and Failed closes without one.
TEST(SnppSession, ConnectionCheckDecidesTheGreeting)
{
    struct TRow {
        const char* Name;
        TSnppAnswer Result;
        const char* Reply;
        TSnppState State;
    } rows[] = {
        {"accepted", TSnppAnswer::Accepted, "220 Qarn 1.0.2.80 - SNPP to SMS gateway  ready", TSnppState::Login},
        {"denied", TSnppAnswer::Refused, "500 Error, access denied", TSnppState::Closed},
        {"silently dropped", TSnppAnswer::Failed, None, TSnppState::Closed},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TScriptedHandler handler{{{TSnppOperation::Connect, row.Result}}, {}};
        TSnppSession session(Banner, handler.Bind(), "10.0.0.7");
        EXPECT_EQ(session.Start().value_or(None), row.Reply);
        EXPECT_EQ(session.State(), row.State);
        // Checked with ASSERT because the next lines index the first call, which would be out of
        // range if the handler had not been asked.
        ASSERT_EQ(handler.Calls.size(), 1u);
        EXPECT_EQ(handler.Calls[0].PeerAddress, "10.0.0.7");
        // Before any login the query carries -1 as the user id.
        EXPECT_EQ(handler.Calls[0].UserId, -1);
    }
}

// A null handler is allowed and acts like one that leaves every Result at Accepted, so a full page
// goes through without any decision from outside.
TEST(SnppSession, WithoutHandlerEverythingIsAccepted)
{
    TSnppSession session(Banner, nullptr, "");
    EXPECT_TRUE(session.Start().has_value());
    EXPECT_EQ(session.HandleLine("LOGI x"), "250 Login Accepted");
    EXPECT_EQ(session.HandleLine("PAGE 1"), "250 Pager ID Accepted");
    EXPECT_EQ(session.HandleLine("MESS m"), "250 Message OK");
    EXPECT_EQ(session.HandleLine("SEND"), "250 Message Sent Successfully");
}

// Follows one conversation through the recorded queries, to pin down which fields are filled at
// each call and what survives RESET and SEND.
TEST(SnppSession, HandsTheHandlerWhatItNeeds)
{
    TScriptedHandler handler;
    TSnppSession session(Banner, handler.Bind(), "127.0.0.1");
    session.Start();
    // RESET has to come between the two PAGE lines: with " 123" still pending, "+5" would count as
    // another recipient and be refused.
    for (const char* line : {"LOGI  admin qom ", "PAGE  123", "DATA", "Hello", " world", ".", "ACTIVATE 9",
                             "RESET", "PAGE +5", "MESS  two  words ", "SEND"})
        session.HandleLine(line);
    // Start and five of the eleven lines ask the handler: Connect, Login, CheckPager, Activate,
    // CheckPager, Send. DATA with its text, RESET and MESS are settled inside the session.
    ASSERT_EQ(handler.Calls.size(), 6u);
    EXPECT_EQ(handler.Calls[1].Operation, TSnppOperation::Login);
    // Only the one blank after the command is taken as the separator; the second one belongs to
    // the argument.
    EXPECT_EQ(handler.Calls[1].LoginText, " admin qom ") << "the argument keeps its blanks";
    EXPECT_EQ(handler.Calls[2].Operation, TSnppOperation::CheckPager);
    EXPECT_EQ(handler.Calls[2].PagerId, " 123");
    EXPECT_EQ(handler.Calls[3].Operation, TSnppOperation::Activate);
    EXPECT_EQ(handler.Calls[3].Number, "9");
    // The blank between the words is the first character of the second line. The finished text is
    // already in the query at ACTIVATE, although nothing has been sent yet.
    EXPECT_EQ(handler.Calls[3].Message, "Hello world") << "DATA lines join with nothing between them";
    EXPECT_EQ(handler.Calls[4].PagerId, "+5");
    EXPECT_EQ(handler.Calls[5].Operation, TSnppOperation::Send);
    EXPECT_EQ(handler.Calls[5].PagerId, "+5");
    EXPECT_EQ(handler.Calls[5].Message, " two  words ");
    EXPECT_EQ(handler.Calls[5].Number, "9") << "RESET keeps the number";
    // A sent page is cleared from the session's own query, while the copy recorded at SEND still
    // holds it.
    EXPECT_TRUE(session.Query().PagerId.empty());
    EXPECT_TRUE(session.Query().Message.empty());
}

TEST(SnppSession, KeepsTheUserIdTheLoginLeft)
{
    // Captured by reference below, so changing it between two lines changes the answer to the next
    // login.
    TSnppAnswer answer = TSnppAnswer::Refused;
    // Connect is left untouched and therefore accepted. A login sets the user id whatever the
    // answer, as a handler may do before it knows the outcome.
    TSnppSession session(Banner, [&](TSnppQuery& Query) {
        if (Query.Operation == TSnppOperation::Login) {
            Query.UserId = 42;
            Query.Result = answer;
        }
    }, "");
    session.Start();
    EXPECT_EQ(session.HandleLine("LOGI a"), "550 Error, Invalid LoginID or Password");
    answer = TSnppAnswer::Accepted;
    EXPECT_EQ(session.HandleLine("LOGI a"), "250 Login Accepted");
    // The id written by the handler stays in the session's query after the accepted login.
    EXPECT_EQ(session.Query().UserId, 42);
}
