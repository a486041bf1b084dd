#include "desktop/QtCanvas.h"

#include <QColor>
#include <QFontDatabase>
#include <QPainter>
#include <QString>
#include <cassert>

#include "text/Cp1251.h"

namespace {

QString ToQString(std::string_view Text) { return QString::fromStdString(Cp1251ToUtf8(Text)); }

// The system colours by their index in the low byte.
QColor SystemColor(TColor Color, const QPalette& Palette)
{
    switch (Color) {
    case SystemWindow: return Palette.color(QPalette::Base);
    case SystemWindowText: return Palette.color(QPalette::Text);
    case SystemFace: return Palette.color(QPalette::Button);
    case SystemShadow: return Palette.color(QPalette::Dark);
    case SystemHighlight: return Palette.color(QPalette::Light);
    }
    return Palette.color(QPalette::Window);
}

} // namespace

QColor ToQColor(TColor Color, const QPalette& Palette)
{
    if (IsSystemColor(Color))
        return SystemColor(Color, Palette);
    return QColor(static_cast<int>(Color & 0xFF), static_cast<int>(Color >> 8 & 0xFF), static_cast<int>(Color >> 16 & 0xFF));
}

QFont TerminalFont(int PixelSize)
{
    // Lucida Console, else a fixed-pitch face of its kind with Cyrillic letters, else the
    // system's fixed font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const char* family : {"Lucida Console", "DejaVu Sans Mono", "Liberation Mono"})
        if (QFontDatabase::hasFamily(family)) {
            font = QFont(family);
            break;
        }
    font.setStyleHint(QFont::TypeWriter, QFont::NoAntialias); // crisp, as a console shows it
    font.setFixedPitch(true);
    font.setPixelSize(PixelSize);
    return font;
}

TQtCanvas::TQtCanvas(QPainter& Painter, const QFont& Font, const QPalette& Palette)
    : Painter(Painter), Font(Font), Metrics(Font), Palette(Palette)
{
}

void TQtCanvas::FillRect(const TRect& Rect, TColor Color)
{
    if (!Rect.IsEmpty())
        Painter.fillRect(QRect(Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top), ToQColor(Color, Palette));
}

void TQtCanvas::TextOut(const TRect& Clip, int X, int Y, std::string_view Text, TColor Color)
{
    if (Clip.IsEmpty())
        return;
    Painter.save();
    Painter.setClipRect(QRect(Clip.Left, Clip.Top, Clip.Right - Clip.Left, Clip.Bottom - Clip.Top));
    Painter.setFont(Font);
    Painter.setPen(ToQColor(Color, Palette));
    Painter.drawText(X, Y + Metrics.ascent(), ToQString(Text));
    Painter.restore();
}

int TQtCanvas::TextWidth(std::string_view Text) { return Metrics.horizontalAdvance(ToQString(Text)); }

int TQtCanvas::FontHeight() { return -Font.pixelSize(); }

// Segment by segment as one-pixel rectangles, each covering its start but not its end point.
void TQtCanvas::Polyline(std::span<const TPoint> Points, TColor Color)
{
    for (size_t i = 1; i < Points.size(); ++i) {
        const TPoint from = Points[i - 1], to = Points[i];
        assert(from.X == to.X || from.Y == to.Y); // the frame's edges are straight
        TRect segment;
        if (from.Y == to.Y)
            segment = to.X >= from.X ? TRect{from.X, from.Y, to.X, from.Y + 1} : TRect{to.X + 1, from.Y, from.X + 1, from.Y + 1};
        else
            segment = to.Y >= from.Y ? TRect{from.X, from.Y, from.X + 1, to.Y} : TRect{from.X, to.Y + 1, from.X + 1, from.Y + 1};
        FillRect(segment, Color);
    }
}
