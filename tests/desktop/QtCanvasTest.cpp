// The terminal painted through the Qt canvas onto an image must cover the same pixels in the
// same colours as on the recording canvas, with each text's glyphs inside its own cell.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "tests/support/RecordingCanvas.h"
#include "OffscreenApp.h"
#include "text/Cp1251.h"
#include "ui/Terminal.h"
#include "desktop/QtCanvas.h"

namespace {

constexpr QRgb Sentinel = 0xFF00FF;

QPalette TestPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::Light, QColor(0xFF, 0xFF, 0xFE));
    palette.setColor(QPalette::Base, QColor(0xFA, 0xFA, 0xF0));
    return palette;
}

struct TPainted {
    QImage Image;
    TRecordingCanvas Recorded;
};

TPainted PaintBoth(TTerminal& Terminal, int Width, int Height)
{
    OffscreenApp();
    const QFont font = TerminalFont();
    const QPalette palette = TestPalette();
    TPainted painted{QImage(Width, Height, QImage::Format_RGB32),
                     TRecordingCanvas(Width, Height, QFontMetrics(font).horizontalAdvance('W'), -11)};
    painted.Image.fill(Sentinel);
    {
        QPainter painter(&painted.Image);
        TQtCanvas canvas(painter, font, palette);
        Terminal.Paint(canvas);
    }
    Terminal.Paint(painted.Recorded);
    return painted;
}

QRgb Rgb(TColor Color) { return ToQColor(Color, TestPalette()).rgb() & 0xFFFFFF; }

bool Inside(const TRect& Rect, int X, int Y) { return X >= Rect.Left && X < Rect.Right && Y >= Rect.Top && Y < Rect.Bottom; }

// Each pixel shows what the recording canvas filled there, or the ink of a text drawn there.
void ExpectSamePixels(const TPainted& Painted)
{
    const TRecordingCanvas& rec = Painted.Recorded;
    for (int y = 0; y < rec.Height; ++y)
        for (int x = 0; x < rec.Width; ++x) {
            ASSERT_NE(rec.At(x, y), Unpainted) << x << "," << y;
            const QRgb actual = Painted.Image.pixel(x, y) & 0xFFFFFF;
            if (actual == Rgb(rec.At(x, y)))
                continue;
            bool ink = false;
            for (const auto& text : rec.Texts)
                ink = ink || (Inside(text.Clip, x, y) && actual == Rgb(text.Color));
            ASSERT_TRUE(ink) << "pixel " << x << "," << y << " is " << std::hex << actual << ", expected "
                             << Rgb(rec.At(x, y));
        }
}

// The columns that hold a text's ink lie within its own characters, and there is some.
void ExpectInkWithinText(const TPainted& Painted, const TRecordingCanvas::TText& Text)
{
    const int charWidth = Painted.Recorded.CharWidth;
    int inked = 0, right = -1;
    for (int y = Text.Clip.Top; y < Text.Clip.Bottom; ++y)
        for (int x = Text.Clip.Left; x < Text.Clip.Right; ++x)
            if ((Painted.Image.pixel(x, y) & 0xFFFFFF) == Rgb(Text.Color)) {
                ++inked;
                right = std::max(right, x);
            }
    EXPECT_GT(inked, 0) << "no glyphs for \"" << Text.Text << "\"";
    EXPECT_LT(right, Text.X + charWidth * static_cast<int>(Text.Text.size())) << Text.Text;
}

} // namespace

TEST(QtCanvas, TerminalLinesAsOnTheRecordingCanvas)
{
    TTerminal terminal;
    OffscreenApp();
    const int charWidth = QFontMetrics(TerminalFont()).horizontalAdvance('W');
    const int cols = 20;
    terminal.SetSize(4 + cols * charWidth + 3, 100); // 7 lines of 14 pixels and a 2-pixel strip
    terminal.SetColor(clWhite);
    terminal.AddLine(SystemWindow, clNavy, "12:00:00 Load configuration");
    terminal.AddLine(clCream, clRed, std::string(50, 'x') + "END"); // 53 characters: three lines
    terminal.AddLine(clGreen, clBlack, Utf8ToCp1251("Отправлено"));
    const TPainted painted = PaintBoth(terminal, terminal.Width(), terminal.Height());

    ExpectSamePixels(painted);
    ASSERT_EQ(painted.Recorded.Texts.size(), 6u); // the first line wraps to two, the second to three
    for (const auto& text : painted.Recorded.Texts)
        ExpectInkWithinText(painted, text);
    EXPECT_EQ(painted.Recorded.Texts[1].Text, std::string(20, 'x'));
    EXPECT_EQ(painted.Recorded.Texts[3].Text, std::string(10, 'x') + "END");
}

TEST(QtCanvas, TerminalFontIsFixedPitch)
{
    OffscreenApp();
    const QFont font = TerminalFont();
    EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
    const QFontMetrics metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance('W'), metrics.horizontalAdvance('i'));
}

TEST(QtCanvas, FrameAndBackgroundOfBothStyles)
{
    for (TFrameStyle style : {TFrameStyle::Lowered, TFrameStyle::Raised}) {
        SCOPED_TRACE(FrameStyleName(style));
        TTerminal terminal;
        terminal.SetSize(90, 45);
        terminal.SetStyle(style);
        terminal.SetColor(0x123456);
        const TPainted painted = PaintBoth(terminal, 90, 45);
        ExpectSamePixels(painted);
        const TColor first = style == TFrameStyle::Lowered ? SystemShadow : SystemHighlight;
        EXPECT_EQ(painted.Image.pixel(0, 44) & 0xFFFFFF, Rgb(first)) << "bottom-left corner";
        EXPECT_EQ(painted.Image.pixel(89, 0) & 0xFFFFFF, Rgb(first == SystemShadow ? SystemHighlight : SystemShadow));
        EXPECT_EQ(painted.Image.pixel(45, 20) & 0xFFFFFF, 0x563412u) << "$00BBGGRR shown as RGB";
    }
}
