/*
 * Stands in for a real drawing surface so a test can compare a paint pixel by pixel. Fills and
 * lines end up in Pixels through Set, while texts are only appended to Texts and leave the grid
 * alone. Drawing outside the control fails the running test but never writes outside the grid.
 */
#pragma once
// A canvas that paints into a pixel grid and records every text, so tests check exactly which
// pixels a paint covers and where each text goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Canvas.h"

// Marks pixels that no fill or line has touched, so a test can find gaps in a paint.
constexpr TColor Unpainted = 0xDEADBEEF;

class TRecordingCanvas : public TCanvas {
public:
    struct TText {
        TRect Clip;
        int X, Y;
        std::string Text;
        TColor Color;
    };

    TRecordingCanvas(int Width, int Height, int CharWidth = 6, int Font = -11)
        : Width(Width), Height(Height), CharWidth(CharWidth), Font(Font),
          Pixels(static_cast<size_t>(std::max(Width, 0) * std::max(Height, 0)), Unpainted)
    {
    }

    // Rows lie one after another: with Width 10, pixel 3,2 is at index 23. X and Y must be inside
    // the grid, as nothing checks them here.
    TColor At(int X, int Y) const { return Pixels[static_cast<size_t>(Y * Width + X)]; }

    void FillRect(const TRect& Rect, TColor Color) override
    {
        EXPECT_TRUE(Inside(Rect)) << "fill outside the control";
        // Right and Bottom are exclusive: Left 2 and Right 5 paint columns 2, 3 and 4. The
        // clamping keeps a bad rectangle to the one failure above.
        for (int y = std::max(Rect.Top, 0); y < std::min(Rect.Bottom, Height); ++y)
            for (int x = std::max(Rect.Left, 0); x < std::min(Rect.Right, Width); ++x)
                Set(x, y, Color);
    }
    void TextOut(const TRect& Clip, int X, int Y, std::string_view Text, TColor Color) override
    {
        EXPECT_TRUE(Inside(Clip)) << "text clip outside the control";
        Texts.push_back({Clip, X, Y, std::string(Text), Color});
    }
    // Counts bytes at a fixed width, so "abc" is 18 wide with the default of 6.
    int TextWidth(std::string_view Text) override { return CharWidth * static_cast<int>(Text.size()); }
    int FontHeight() override { return Font; }
    void Polyline(std::span<const TPoint> Points, TColor Color) override
    {
        for (size_t i = 1; i < Points.size(); ++i) {
            const TPoint from = Points[i - 1], to = Points[i];
            EXPECT_TRUE(from.X == to.X || from.Y == to.Y) << "frame lines are straight";
            // The sign of each difference gives a step of -1, 0 or 1 per axis.
            const int dx = (to.X > from.X) - (to.X < from.X), dy = (to.Y > from.Y) - (to.Y < from.Y);
            // The end point is left out: a line from 0,0 to 3,0 paints x 0, 1 and 2. A corner is
            // painted as the start of the next segment.
            for (TPoint p = from; p.X != to.X || p.Y != to.Y; p.X += dx, p.Y += dy)
                Set(p.X, p.Y, Color);
        }
    }

    const int Width, Height, CharWidth, Font;
    std::vector<TColor> Pixels;
    std::vector<TText> Texts;

private:
    bool Inside(const TRect& Rect) const
    {
        return Rect.Left >= 0 && Rect.Top >= 0 && Rect.Right <= Width && Rect.Bottom <= Height;
    }
    void Set(int X, int Y, TColor Color)
    {
        // ASSERT_TRUE returns from this method on failure, so the write below is skipped for a
        // pixel outside.
        ASSERT_TRUE(X >= 0 && Y >= 0 && X < Width && Y < Height) << "pixel " << X << "," << Y;
        Pixels[static_cast<size_t>(Y * Width + X)] = Color;
    }
};
