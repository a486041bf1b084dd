/*
 * Tests the console copy of the terminal's lines, written to a temporary file in place of the real
 * console. One test follows an event from ReportEvent through the sinks, the terminal and its line
 * observer to the echo; the others check the escaping of control characters and writes from
 * several threads. Lines go in as CP1251 and come out as UTF-8.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <thread>

#include "app/ConsoleEcho.h"
#include "app/EventSinks.h"
#include "app/GatewayState.h"
#include "events/ReportEvent.h"
#include "text/Cp1251.h"
#include "ui/Terminal.h"

namespace {

// The rewind is needed as well as useful: a stream open for update must be flushed or repositioned
// between writing and reading.
std::string Contents(std::FILE* File)
{
    std::string text;
    std::rewind(File);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, File)) > 0;)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(ConsoleEcho, TerminalLinesReachTheConsoleAsUtf8)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    TConsoleEcho echo(out);
    TTerminal terminal;
    terminal.SetLineObserver([&echo](std::string_view Line, TEventSeverity Severity) { echo.WriteLine(Line, Severity); });
    TGatewayState state;
    state.Terminal = &terminal;
    InstallEventSinks(GatewayEventSinks(state));
    ReportEvent(KindInfo, Utf8ToCp1251("Файл открыт"));
    // The sinks work on state and terminal, which are locals, so they are removed before the test
    // ends.
    InstallEventSinks({});
    const std::string text = Contents(out);
    EXPECT_TRUE(text.ends_with(" Файл открыт\n")) << text;
    // The time of day varies, so only the length is checked: eight characters of time, a space,
    // the text and the line end, with nothing extra in front.
    EXPECT_EQ(text.size(), std::string("hh:nn:ss Файл открыт\n").size());
    std::fclose(out);
}

TEST(ConsoleEcho, ControlCharactersNeverStartALine)
{
    const struct {
        const char* Name;
        std::string Line;
        std::string Shown;
    } cases[] = {
        {"Cyrillic to UTF-8", Utf8ToCp1251("Сообщение принято"), "Сообщение принято"},
        {"CR LF of a received text", "text\r\n12:00:00 forged", "text\\r\\n12:00:00 forged"},
        {"escape sequence", "\x1B[2Jwiped", "\\x1B[2Jwiped"},
        {"DEL and a low byte", std::string("a\x7F\x01", 3), "a\\x7F\\x01"},
        {"tab stays", "a\tb", "a\tb"},
        {"backslash stays", "C:\\dir", "C:\\dir"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleLine(c.Line), c.Shown) << c.Name;
}

TEST(ConsoleEcho, ThreadsWriteWholeLines)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    TConsoleEcho echo(out);
    constexpr int Threads = 4, Lines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&echo, t] {
            for (int i = 0; i < Lines; ++i)
                echo.WriteLine(Utf8ToCp1251("поток " + std::to_string(t) + " строка " + std::to_string(i)));
        });
    // Joining first means every write has finished before the file is read.
    for (auto& thread : threads)
        thread.join();
    std::istringstream text(Contents(out));
    std::vector<int> next(Threads, 0);
    int count = 0;
    for (std::string line; std::getline(text, line); ++count) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "поток %d строка %d", &t, &i), 2) << line;
        // sscanf ignores whatever follows the second number, so the line is rebuilt and compared
        // whole to catch two lines run together.
        ASSERT_EQ(line, "поток " + std::to_string(t) + " строка " + std::to_string(i));
        // Threads may interleave, but each one's lines must keep their order: next[t] holds the
        // number expected from thread t.
        EXPECT_EQ(i, next[t]++);
    }
    EXPECT_EQ(count, Threads * Lines);
    std::fclose(out);
}
