/*
 * Adds lines to a terminal and checks the byte buffer behind it. BufferCopy gives the raw records,
 * which ExpectWellFormed walks, and Lines gives the same records decoded; both run from the newest
 * line to the oldest. A new record goes in at the front, and older ones that no longer fit whole
 * drop off the end. The last tests cover the callbacks AddLine makes and several threads adding at
 * once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <random>
#include <thread>

#include "ui/Terminal.h"

namespace {

// Checks the buffer's layout rules: whole records from offset 0, each ending in a 0 byte, and
// every byte after the last record 0.
void ExpectWellFormed(TTerminal& Terminal)
{
    const auto buffer = Terminal.BufferCopy();
    size_t offset = 0;
    while (offset + 2 <= buffer.size()) {
        // Low byte first, counting the whole record with these two bytes: text ab gives 2 + 4 + 4
        // + 2 + 1 = 13.
        const size_t length = buffer[offset] | (buffer[offset + 1] << 8);
        if (length == 0)
            break;
        ASSERT_GE(length, TTerminal::RecordOverhead) << "at " << offset;
        // A failed ASSERT leaves this helper, not the calling test; here it stops the walk before
        // a bad length leads outside the buffer.
        ASSERT_LE(offset + length, buffer.size()) << "a partial record at " << offset;
        EXPECT_EQ(buffer[offset + length - 1], 0) << "terminating 0 of the record at " << offset;
        offset += length;
    }
    for (size_t i = offset; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0) << "byte " << i << " after the last record";
}

} // namespace

TEST(TerminalBuffer, RecordLayout)
{
    TTerminal terminal;
    terminal.AddLine(0x11223344, 0x55667788, "ab");
    terminal.AddLine(0x00FFFFFF, 0x80000005, "");
    const auto buffer = terminal.BufferCopy();
    const uint8_t expected[] = {
        11, 0, 0xFF, 0xFF, 0xFF, 0x00, 0x05, 0x00, 0x00, 0x80, 0,                   // newest: empty text
        13, 0, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 'a', 'b', 0, 0, 0}; // then "ab", end marker
    for (size_t i = 0; i < sizeof expected; ++i)
        EXPECT_EQ(buffer[i], expected[i]) << "byte " << i;
    ExpectWellFormed(terminal);
    EXPECT_EQ(terminal.Lines(), (std::vector<TTerminalLine>{{0x00FFFFFF, 0x80000005, ""},
                                                             {0x11223344, 0x55667788, "ab"}}));
}

TEST(TerminalBuffer, NewControlIsEmpty)
{
    TTerminal terminal;
    EXPECT_TRUE(terminal.Lines().empty());
    ExpectWellFormed(terminal);
    EXPECT_EQ(terminal.Width(), 200);
    EXPECT_EQ(terminal.Height(), 100);
    EXPECT_EQ(terminal.Style(), TFrameStyle::Lowered);
    EXPECT_EQ(terminal.Color(), clWhite);
}

// Against a model: the buffer holds exactly the newest lines whose records fit whole.
TEST(TerminalBuffer, OldLinesDropOutWhole)
{
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(0, 700);
    TTerminal terminal;
    std::deque<std::string> model; // newest first
    for (int i = 0; i < 300; ++i) {
        // A record averages about 361 bytes, so some 22 fit and most of the 300 additions push old
        // lines out.
        std::string text(static_cast<size_t>(length(random)), static_cast<char>('a' + i % 26));
        terminal.AddLine(static_cast<TColor>(i), static_cast<TColor>(~i), text);
        model.push_front(text);
        size_t used = 0, keep = 0;
        // 11 is the record's overhead: length, two colours and the closing 0. Counting stops at
        // the first line that does not fit, even if an older, shorter one would.
        while (keep < model.size() && used + model[keep].size() + 11 <= TTerminal::BufferSize)
            used += model[keep++].size() + 11;
        model.resize(keep);

        const std::vector<TTerminalLine> lines = terminal.Lines();
        ASSERT_EQ(lines.size(), model.size()) << "after line " << i;
        for (size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(lines[k].Text, model[k]) << "after line " << i << ", line " << k;
            // Line k was added in round i - k, whose number is its background.
            ASSERT_EQ(lines[k].Background, static_cast<TColor>(i - static_cast<int>(k)));
        }
        ExpectWellFormed(terminal);
    }
}

TEST(TerminalBuffer, LongTextsBecomeTheOnlyLine)
{
    // The buffer holds 8192 bytes (8181 + 11). Beside the older 12-byte record, 8169 + 11 + 12 =
    // 8192 just fits and 8170 does not. A text over 8181 is cut, and then to 8170, not to 8181.
    const struct {
        const char* Name;
        size_t Size;
        size_t Kept;      // bytes of the text kept
        bool OlderStays;  // the older one-character line
    } cases[] = {
        {"8169: an older 12-byte record still fits", 8169, 8169, true},
        {"8170", 8170, 8170, false},
        {"8171 stays whole", 8171, 8171, false},
        {"8181 fills the buffer exactly", 8181, 8181, false},
        {"8182 is cut to 8170", 8182, 8170, false},
        {"20000 is cut to 8170", 20000, 8170, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTerminal terminal;
        terminal.AddLine(clWhite, clBlack, "x");
        std::string text;
        for (size_t i = 0; i < c.Size; ++i)
            text += static_cast<char>('A' + i % 23);
        terminal.AddLine(clGreen, clRed, text);
        const std::vector<TTerminalLine> lines = terminal.Lines();
        ASSERT_EQ(lines.size(), c.OlderStays ? 2u : 1u);
        EXPECT_EQ(lines[0].Text, text.substr(0, c.Kept));
        EXPECT_EQ(lines[0].Background, clGreen);
        ExpectWellFormed(terminal);
        terminal.AddLine(clWhite, clBlack, "next");
        // The record for next takes 4 + 11 = 15 bytes. Even the shortest text here leaves too
        // little room, 8169 + 11 + 15 = 8195, so one line is expected each time.
        EXPECT_EQ(terminal.Lines().size(), 1u + (c.Kept + 11 + 15 <= TTerminal::BufferSize));
    }
}

TEST(TerminalBuffer, ObserverAndInvalidationSeeEveryLine)
{
    TTerminal terminal;
    std::vector<std::string> seen;
    int invalidated = 0;
    terminal.SetLineObserver([&](std::string_view Text, TEventSeverity) { seen.emplace_back(Text); });
    terminal.SetOnInvalidate([&] { ++invalidated; });
    terminal.AddLine(clWhite, clBlack, "one");
    terminal.AddLine(clWhite, clBlack, std::string(9000, 'z'));
    EXPECT_EQ(seen, (std::vector<std::string>{"one", std::string(8170, 'z')})) << "the line as buffered";
    EXPECT_EQ(invalidated, 2);
}

TEST(TerminalBuffer, ThreadsAddWholeLinesInOrder)
{
    TTerminal terminal;
    std::atomic<int> observed{0};
    // The observer can run on whichever thread adds the line, hence the atomic counter.
    terminal.SetLineObserver([&](std::string_view, TEventSeverity) { ++observed; });
    constexpr int Threads = 4, Lines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&terminal, t] {
            // The thread number and line number are stored as colours too, so a record mixed from
            // two threads shows up when its text is compared.
            for (int i = 0; i < Lines; ++i)
                terminal.AddLine(static_cast<TColor>(t), static_cast<TColor>(i),
                                 "thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(observed.load(), Threads * Lines);
    ExpectWellFormed(terminal);
    const std::vector<TTerminalLine> lines = terminal.Lines();
    ASSERT_GT(lines.size(), 100u);
    // Starting at Lines makes 399 the number expected first for each thread; from there it must
    // fall by one. The buffer has room for a few hundred of the 1600 lines, so the oldest are
    // gone.
    std::vector<int> previous(Threads, Lines);
    for (const TTerminalLine& line : lines) {
        const int t = static_cast<int>(line.Background), i = static_cast<int>(line.TextColor);
        ASSERT_EQ(line.Text, "thread " + std::to_string(t) + " line " + std::to_string(i));
        EXPECT_EQ(i, previous[t] - 1) << "newest first, none missing, thread " << t;
        previous[t] = i;
    }
}
