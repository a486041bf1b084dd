#pragma once
#include <span>
#include <string_view>

#include "events/Colors.h"

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Covers x from Left to Right - 1 and y from Top to Bottom - 1.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    TRect Intersect(const TRect& Other) const;
    bool operator==(const TRect&) const = default;
};

// The drawing surface a control paints on, in pixels from the control's top-left corner.
// The desktop gives one over its window; tests record what is drawn.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void FillRect(const TRect& Rect, TColor Color) = 0;
    // Draws 8-bit (Windows-1251) Text with its cell's top-left corner at (X, Y), only inside Clip.
    virtual void TextOut(const TRect& Clip, int X, int Y, std::string_view Text, TColor Color) = 0;
    virtual int TextWidth(std::string_view Text) = 0;
    // Positive: the line's cell height; 0 or negative: minus the character height in pixels.
    virtual int FontHeight() = 0;
    // One pixel wide lines through Points; each segment covers its start but not its end point.
    virtual void Polyline(std::span<const TPoint> Points, TColor Color) = 0;
};
