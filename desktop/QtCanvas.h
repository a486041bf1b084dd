#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QPalette>

#include "ui/Canvas.h"

class QColor;
class QPainter;

// The terminal's canvas over a QPainter: $00BBGGRR colours, system colours from Palette,
// 8-bit texts in Windows-1251. The font height is reported as Windows gives it for a font
// of PixelSize pixels (-11), so a line takes PixelSize + 3 pixels.
class TQtCanvas : public TCanvas {
public:
    TQtCanvas(QPainter& Painter, const QFont& Font, const QPalette& Palette);

    void FillRect(const TRect& Rect, TColor Color) override;
    void TextOut(const TRect& Clip, int X, int Y, std::string_view Text, TColor Color) override;
    int TextWidth(std::string_view Text) override;
    int FontHeight() override;
    void Polyline(std::span<const TPoint> Points, TColor Color) override;

private:
    QPainter& Painter;
    QFont Font;
    QFontMetrics Metrics;
    QPalette Palette;
};

// Color as Qt draws it; a system colour is looked up in Palette.
QColor ToQColor(TColor Color, const QPalette& Palette);

// The terminal's font: "Lucida Console" or the closest fixed-pitch font present.
QFont TerminalFont(int PixelSize = 11);
