/*
 * Table tests for turning argument words into a TCommandLine and for building the words of a
 * restarted process from one. ParseCommandLine runs on in-memory word lists, and the result is
 * compared field by field. The main rule pinned here is the split at the command word: options
 * before it belong to the program, while words after config, send, messages or message are handed
 * on untouched.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using TWords = std::vector<std::string>;

struct TCase {
    const char* Name;
    TWords Args;
    TCommand Command;
    std::string Home;
    bool Headless;
    bool Restarted;
    TWords ConfigWords;
    std::string Error;
};

// Each row follows the field order of TCase. In the last one Home stays empty and Restarted false
// although the words hold --home and /restart, because both stand after config and so land in
// ConfigWords.
const TCase Cases[] = {
    {"nothing runs the gateway", {}, TCommand::RunGateway, "", false, false, {}, ""},
    {"all gateway options", {"--home", "/h", "--headless", "/restart"}, TCommand::RunGateway, "/h", true, true, {}, ""},
    {"restart anywhere", {"/restart", "--home", "/h"}, TCommand::RunGateway, "/h", false, true, {}, ""},
    {"a home named like the word is no restart", {"--home", "/tmp/restart"}, TCommand::RunGateway, "/tmp/restart", false, false, {}, ""},
    {"the word as home directory is no restart", {"--home", "/restart"}, TCommand::RunGateway, "/restart", false, false, {}, ""},
    {"a longer word is no restart", {"/restart2"}, TCommand::UsageError, "", false, false, {}, "unexpected argument '/restart2'"},
    {"unknown long option", {"--verbose"}, TCommand::UsageError, "", false, false, {}, "unknown option '--verbose'"},
    {"unknown short option", {"-x"}, TCommand::UsageError, "", false, false, {}, "unknown option '-x'"},
    {"home without its directory", {"--home"}, TCommand::UsageError, "", false, false, {}, "option '--home' needs a directory"},
    {"stray word", {"start"}, TCommand::UsageError, "", false, false, {}, "unexpected argument 'start'"},
    {"help", {"--home", "/h", "--help"}, TCommand::Help, "/h", false, false, {}, ""},
    {"version", {"--version"}, TCommand::Version, "", false, false, {}, ""},
    {"config with home before", {"--home", "/h", "config", "list"}, TCommand::Config, "/h", false, false, {"list"}, ""},
    {"config words go to the settings tool as given", {"config", "--home", "/h", "set", "--", "A", "/restart"}, TCommand::Config, "", false, false, {"--home", "/h", "set", "--", "A", "/restart"}, ""},
};

} // namespace

TEST(CommandLine, ParsesEveryForm)
{
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Command, c.Command) << CommandName(line.Command);
        // Compared before the skip below, so an accepted command must also leave Error empty.
        EXPECT_EQ(line.Error, c.Error);
        // For a usage error just the command and its message count; the Home, Headless, Restarted
        // and ConfigWords columns of such rows are not compared.
        if (c.Command == TCommand::UsageError)
            continue;
        EXPECT_EQ(line.Home, c.Home);
        EXPECT_EQ(line.Headless, c.Headless);
        EXPECT_EQ(line.Restarted, c.Restarted);
        EXPECT_EQ(line.ConfigWords, c.ConfigWords);
    }
}

TEST(CommandLine, QueueCommandsTakeTheWordsAfterThem)
{
    const struct {
        TWords Args;
        TCommand Command;
        TWords Words;
    } cases[] = {
        {{"--home", "/h", "send", "--priority", "2", "+7902", "hi"}, TCommand::Send, {"--priority", "2", "+7902", "hi"}},
        {{"messages", "--home", "/x"}, TCommand::Messages, {"--home", "/x"}},
        {{"message", "7"}, TCommand::Message, {"7"}},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Command, c.Command) << CommandName(line.Command);
        EXPECT_EQ(line.QueueWords, c.Words);
    }
    // The loop compares only the command and its words, so this checks that a --home before send
    // still sets Home.
    EXPECT_EQ(ParseCommandLine({"--home", "/h", "send"}).Home, "/h");
}

// Parses first and rebuilds from the result, so the output order is fixed whatever the input
// order: --headless --home demo comes back as --home demo --headless /restart. A line that already
// holds /restart gets no second one.
TEST(CommandLine, RestartKeepsHomeAndHeadlessAndAddsOneRestart)
{
    const struct {
        const char* Name;
        TWords Args;
        TWords Expected;
    } cases[] = {
        {"bare", {}, {"qarn", "/restart"}},
        {"home and headless", {"--headless", "--home", "demo"}, {"qarn", "--home", "demo", "--headless", "/restart"}},
        {"already restarted", {"/restart", "--home", "/h"}, {"qarn", "--home", "/h", "/restart"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RestartArguments("qarn", ParseCommandLine(c.Args)), c.Expected);
    }
}
