#pragma once
#include <cstdint>

// A colour as $00BBGGRR: red in the low byte, blue in the third. A value with the top bit set
// names a system colour by its index in the low byte; the desktop resolves it when drawing.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clDarkNavy = 0x700000; // the log's "file size exceeded" row
constexpr TColor clCream = 0xDFF4FF;
constexpr TColor clPaleBlue = 0xFFF4DF;
constexpr TColor clDarkRed = 0x071AC0;
constexpr TColor clSteelBlue = 0xC01A07; // log rows of kinds 21 and 31

constexpr TColor clSystemColor = 0x80000000;
constexpr TColor SystemShadow = clSystemColor | 16;
constexpr TColor SystemWindowText = clSystemColor | 8;
constexpr TColor SystemWindow = clSystemColor | 5;
constexpr TColor SystemFace = clSystemColor | 15;
constexpr TColor SystemHighlight = clSystemColor | 20;

constexpr bool IsSystemColor(TColor Color) { return (Color & clSystemColor) != 0; }
