/*
 * Paints a terminal onto a canvas that records pixels and text calls, then compares them with
 * positions worked out here. Configure sets the size and a background of its own, ExpectFrame
 * checks the one-pixel border, and ExpectRows checks the fill of a band of rows inside it. Slots
 * number the text rows from the bottom, slot 1 being the lowest, and SlotTop turns a slot into a
 * pixel row. Control and canvas need the same size, since the helpers measure from the canvas.
 */
#include <gtest/gtest.h>

#include "tests/support/RecordingCanvas.h"
#include "ui/Terminal.h"

namespace {

// Font cells 6 pixels wide and, from height -11, 14 pixels high: a 64 x 75 control has
// 10 columns ((64 - 4) / 6) and 5 rows, with a 5-pixel strip above the top row.
constexpr int CharWidth = 6, LineHeight = 14;
constexpr int Width = 64, Height = 75, Cols = 10;

constexpr TColor Paper = 0xEEEEEE;

void Configure(TTerminal& Terminal, int W = Width, int H = Height)
{
    Terminal.SetSize(W, H);
    Terminal.SetColor(Paper);
}

// The frame: the left and top edges in the first colour, the right and bottom edges in the
// second; the corner at the bottom left belongs to the first, the one at the top right to the second.
void ExpectFrame(const TRecordingCanvas& Canvas, TColor First, TColor Second)
{
    const int w = Canvas.Width, h = Canvas.Height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x != 0 && y != 0 && x != w - 1 && y != h - 1)
                continue;
            const TColor expected = x == 0 || (y == 0 && x < w - 1) ? First : Second;
            ASSERT_EQ(Canvas.At(x, y), expected) << "frame pixel " << x << "," << y;
        }
}

// Every pixel inside the frame was painted, and those of rows Top..Bottom-1 in Color.
void ExpectRows(const TRecordingCanvas& Canvas, int Top, int Bottom, TColor Color)
{
    // The frame's own rows are left out: Top is raised to 1 and Bottom lowered to Height - 1. An
    // empty band passes without a check.
    for (int y = std::max(Top, 1); y < std::min(Bottom, Canvas.Height - 1); ++y)
        for (int x = 1; x < Canvas.Width - 1; ++x)
            ASSERT_EQ(Canvas.At(x, y), Color) << "pixel " << x << "," << y;
}

// The rows of screen line S, counted from the bottom.
int SlotTop(int Slot, int H = Height) { return H - LineHeight * Slot - 1; }

std::string Letters(int Count)
{
    std::string text;
    // Starts again at a after z; within 26 letters each one is unique, so the first letter of a
    // wrapped part tells where it was cut.
    for (int i = 0; i < Count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

} // namespace

TEST(TerminalPaint, NewControlShowsItsFrameAndBackground)
{
    const struct {
        TFrameStyle Style;
        TColor First, Second;
    } cases[] = {
        {TFrameStyle::Lowered, SystemShadow, SystemHighlight},
        {TFrameStyle::Raised, SystemHighlight, SystemShadow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FrameStyleName(c.Style));
        TTerminal terminal;
    Configure(terminal);
        terminal.SetStyle(c.Style);
        TRecordingCanvas canvas(Width, Height, CharWidth);
        terminal.Paint(canvas);
        ExpectFrame(canvas, c.First, c.Second);
        ExpectRows(canvas, 1, Height - 1, Paper);
        EXPECT_TRUE(canvas.Texts.empty());
    }
}

TEST(TerminalPaint, TooSmallControlShowsOnlyItsBackground)
{
    // The first size leaves 9 - 4 = 5 pixels, less than one 6-pixel cell, the second 13 rows for a
    // 14-pixel line. In the 2 x 2 control each pixel belongs to the frame, so ExpectRows has
    // nothing to check.
    const struct {
        const char* Name;
        int W, H;
    } cases[] = {
        {"narrower than 4 pixels and one W", 4 + CharWidth - 1, Height},
        {"lower than one line", Width, LineHeight - 1},
        {"no inside at all", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTerminal terminal;
    Configure(terminal, c.W, c.H);
        terminal.AddLine(clGreen, clBlack, "hidden");
        TRecordingCanvas canvas(c.W, c.H, CharWidth);
        terminal.Paint(canvas);
        ExpectFrame(canvas, SystemShadow, SystemHighlight);
        ExpectRows(canvas, 1, c.H - 1, Paper);
        EXPECT_TRUE(canvas.Texts.empty());
    }
}

TEST(TerminalPaint, NewestAtTheBottomAndWrappedTopDown)
{
    TTerminal terminal;
    Configure(terminal);
    terminal.AddLine(clCream, clRed, "first");
    terminal.AddLine(clGreen, clBlack, Letters(Cols * 5 / 2)); // 2.5 lines: three lines
    terminal.AddLine(clPaleBlue, clNavy, "third");
    TRecordingCanvas canvas(Width, Height, CharWidth);
    terminal.Paint(canvas);

    // Drawing order, not screen order: lines go from newest to oldest, but the parts of a wrapped
    // line go top down. The 25 letters take slots 4, 3 and 2 as 10, 10 and 5.
    const struct {
        int Slot;
        std::string Text;
        TColor Background, TextColor;
    } expected[] = {
        {1, "third", clPaleBlue, clNavy},
        {4, "abcdefghij", clGreen, clBlack},
        {3, "klmnopqrst", clGreen, clBlack},
        {2, "uvwxy", clGreen, clBlack},
        {5, "first", clCream, clRed},
    };
    ASSERT_EQ(canvas.Texts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.Text);
        // Slot 1 starts at 75 - 14 - 1 = 60, so its text sits at 61 and its clip runs from 60 to
        // 74, just inside the frame.
        const int top = SlotTop(e.Slot);
        EXPECT_EQ(canvas.Texts[i].Text, e.Text);
        EXPECT_EQ(canvas.Texts[i].Color, e.TextColor);
        EXPECT_EQ(canvas.Texts[i].X, 2);
        EXPECT_EQ(canvas.Texts[i].Y, top + 1);
        EXPECT_EQ(canvas.Texts[i].Clip, (TRect{1, top, Width - 1, top + LineHeight}));
        ExpectRows(canvas, top, top + LineHeight, e.Background);
    }
    ExpectRows(canvas, 1, SlotTop(5), Paper); // the strip above the top line
    ExpectFrame(canvas, SystemShadow, SystemHighlight);
}

TEST(TerminalPaint, OldestLineLosesItsFirstPartsAtTheTop)
{
    // Height 44 puts slot 3 at row 1, right under the top frame, so the last Paper check below
    // covers no rows.
    const int h = 3 * LineHeight + 2; // three rows
    // Newer lines take their slots first. In the first case 15 letters fill slots 1 and 2, leaving
    // slot 3 for the end of the 25 letters; in the second, new and the 15 letters use up all
    // three.
    const struct {
        const char* Name;
        std::vector<std::string> Lines;    // oldest first
        std::vector<std::pair<std::string, int>> Expected; // text and slot, in drawing order
        TColor TopBackground;
    } cases[] = {
        {"only the last part fits", {Letters(25), Letters(15)}, {{"abcdefghij", 2}, {"klmno", 1}, {"uvwxy", 3}},
         clCream},
        {"no part fits", {Letters(25), Letters(15), "new"}, {{"new", 1}, {"abcdefghij", 3}, {"klmno", 2}}, clGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTerminal terminal;
        Configure(terminal, Width, h);
        for (const std::string& line : c.Lines)
            terminal.AddLine(line == c.Lines.front() ? clCream : clGreen, clBlack, line);
        TRecordingCanvas canvas(Width, h, CharWidth);
        terminal.Paint(canvas);
        ASSERT_EQ(canvas.Texts.size(), c.Expected.size());
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            EXPECT_EQ(canvas.Texts[i].Text, c.Expected[i].first);
            EXPECT_EQ(canvas.Texts[i].Y, SlotTop(c.Expected[i].second, h) + 1) << c.Expected[i].first;
        }
        ExpectRows(canvas, SlotTop(3, h), SlotTop(2, h), c.TopBackground);
        ExpectRows(canvas, 1, SlotTop(3, h), Paper);
        ExpectFrame(canvas, SystemShadow, SystemHighlight);
    }
}

TEST(TerminalPaint, EmptyLineTakesOneLineAndZeroByteEndsTheText)
{
    TTerminal terminal;
    Configure(terminal);
    terminal.AddLine(clCream, clRed, "older");
    terminal.AddLine(clGreen, clBlack, "");
    // The explicit length keeps the zero byte and what follows in the string; a plain literal
    // would end at b.
    terminal.AddLine(clPaleBlue, clBlack, std::string("ab\0cd", 5));
    TRecordingCanvas canvas(Width, Height, CharWidth);
    terminal.Paint(canvas);
    // The empty line draws no text, only its background in slot 2, so two texts are expected and
    // not three.
    ASSERT_EQ(canvas.Texts.size(), 2u);
    EXPECT_EQ(canvas.Texts[0].Text, "ab");
    EXPECT_EQ(canvas.Texts[1].Text, "older");
    EXPECT_EQ(canvas.Texts[1].Y, SlotTop(3) + 1) << "above the empty line";
    ExpectRows(canvas, SlotTop(2), SlotTop(1), clGreen);
    ExpectRows(canvas, 1, SlotTop(3), Paper);
}

TEST(TerminalPaint, LineHeightAndColumnsFromTheFont)
{
    // Height -11 gives 11 + 3 = 14 and 0 gives 3. Columns are (W - 4) / CharW: (64 - 4) / 6 = 10,
    // (11 - 4) / 7 = 1, and 296 is capped at 200.
    const struct {
        const char* Name;
        int Font, CharW, W;
        int LineHeight, Cols;
    } cases[] = {
        {"negative height: 3 more than the characters", -11, 6, Width, 14, 10},
        {"positive height as it is", 16, 6, Width, 16, 10},
        {"zero height", 0, 6, Width, 3, 10},
        {"one column", -11, 7, 11, 14, 1},
        {"at most 200 columns", -11, 1, 300, 14, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Room for two rows, with the upper text at row 1. The one letter beyond Cols must then
        // wrap into the lower row.
        const int h = 2 * c.LineHeight + 1;
        TTerminal terminal;
    Configure(terminal, c.W, h);
        terminal.AddLine(clGreen, clBlack, Letters(c.Cols + 1));
        TRecordingCanvas canvas(c.W, h, c.CharW, c.Font);
        terminal.Paint(canvas);
        ASSERT_EQ(canvas.Texts.size(), 2u);
        EXPECT_EQ(canvas.Texts[0].Text, Letters(c.Cols));
        EXPECT_EQ(canvas.Texts[0].Y, h - 2 * c.LineHeight);
        EXPECT_EQ(canvas.Texts[1].Text, Letters(c.Cols + 1).substr(static_cast<size_t>(c.Cols)));
        EXPECT_EQ(canvas.Texts[1].Y, h - c.LineHeight);
        ExpectRows(canvas, 1, h - 1, clGreen);
    }
}

TEST(TerminalPaint, StyleAndColourRepaintOnlyWhenChanged)
{
    TTerminal terminal;
    int invalidated = 0;
    terminal.SetOnInvalidate([&] { ++invalidated; });
    // A new terminal is already Lowered and white, so the first two calls change nothing; the next
    // two each repaint once.
    terminal.SetStyle(TFrameStyle::Lowered);
    terminal.SetColor(clWhite);
    EXPECT_EQ(invalidated, 0);
    terminal.SetStyle(TFrameStyle::Raised);
    terminal.SetColor(Paper);
    EXPECT_EQ(invalidated, 2);
}
