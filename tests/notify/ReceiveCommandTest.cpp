/*
 * Checks the three steps around running a command for a received message: splitting the setting
 * into words, building the child's arguments, environment and input, and turning its result into
 * one line of text. No child process is started, since the results are written out by hand.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "notify/ReceiveCommand.h"

namespace {

TEST(ReceiveCommand, SplitsTheSettingAtBlanksOnly)
{
    // Quotes, semicolons, pipes and dollar signs are ordinary characters here, as no shell reads
    // the setting: 'a b' becomes the two words 'a and b'.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {" \t ", {}},
        {"/usr/bin/handler", {"/usr/bin/handler"}},
        {"  handler  --from 'a b'\t-x ", {"handler", "--from", "'a", "b'", "-x"}},
        {"a;b|c $HOME", {"a;b|c", "$HOME"}},
    };
    for (const auto& [setting, words] : cases)
        EXPECT_EQ(CommandWords(setting), words) << '"' << setting << '"';
}

TEST(ReceiveCommand, GivesTheMessageInTheEnvironmentAndAsJson)
{
    TMessageDetail d;
    d.Message.Id = 9;
    d.Message.Number = "+79001234567";
    d.Message.Text = "line 1\nline 2";
    d.Message.Route = 3;
    d.Message.CentreMs = 1000;
    d.Message.CreatedMs = 9000;
    const TChildRun run = ReceiveCommandRun({"handler", "-v"}, d, 5000);
    EXPECT_EQ(run.Argv, (std::vector<std::string>{"handler", "-v"}));
    // The line break stays inside QARN_TEXT unescaped. QARN_TIME comes from CentreMs, 1000 ms
    // after the epoch, not from CreatedMs.
    EXPECT_EQ(run.Environment, (std::vector<std::string>{"QARN_FROM=+79001234567", "QARN_TEXT=line 1\nline 2",
                                                         "QARN_ID=9", "QARN_ROUTE=3",
                                                         "QARN_TIME=1970-01-01T00:00:01.000Z"}));
    EXPECT_EQ(nlohmann::json::parse(run.Input)["text"], "line 1\nline 2");
    EXPECT_EQ(run.TimeLimitMs, 5000);
}

TEST(ReceiveCommand, ReportsHowItEndedWithTheFirstLines)
{
    // Output is cut to its first three lines, joined with bars and freed of CR, so "four" is
    // dropped. With no output the colon goes too.
    const std::pair<TChildResult, const char*> cases[] = {
        {{TChildEnd::Exited, 0, "", ""}, "Receive command for message 4 ended with status 0"},
        {{TChildEnd::Exited, 2, "one\r\ntwo\nthree\nfour\n", ""},
         "Receive command for message 4 ended with status 2: one | two | three"},
        {{TChildEnd::Signalled, 9, "half", ""}, "Receive command for message 4 ended by signal 9: half"},
        {{TChildEnd::TimedOut, 0, "waiting\n", ""}, "Receive command for message 4 was stopped after 30 s: waiting"},
        {{TChildEnd::NotStarted, 0, "", "No such file or directory"},
         "Receive command for message 4 could not start: No such file or directory"},
    };
    for (const auto& [result, text] : cases)
        EXPECT_EQ(ReceiveCommandOutcome(4, result, 30'000), text);
}

} // namespace
