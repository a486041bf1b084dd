#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CriticalSection.h"
#include "ui/Canvas.h"
#include "events/Colors.h"
#include "events/EventSeverity.h"

enum class TFrameStyle {
    Lowered, // shadow on the left and top edges
    Raised,  // highlight on the left and top edges
};
const char* FrameStyleName(TFrameStyle Style);

// One line as the buffer holds it.
struct TTerminalLine {
    TColor Background = 0;
    TColor TextColor = 0;
    std::string Text;
    bool operator==(const TTerminalLine&) const = default;
};

// The live event view: the most recent lines, newest at the bottom, each in its own colours,
// wrapped to the width. Lines live in one fixed buffer of records, newest first, so adding
// a line never allocates; old lines drop out whole when it is full. AddLine may be called from
// any thread; painting and the size, style and colour belong to the main thread.
class TTerminal {
public:
    static constexpr size_t BufferSize = 8192;
    // Record: length L (2 bytes), background (4), text colour (4), text, a 0 byte; little-endian.
    static constexpr size_t RecordOverhead = 11;
    static constexpr size_t MaxRecord = 8181;

    TTerminal();

    // Severity goes only to the line observer; the view shows colours.
    void AddLine(TColor Background, TColor TextColor, std::string_view Text,
                 TEventSeverity Severity = TEventSeverity::Notice);
    // The buffered lines, newest first.
    std::vector<TTerminalLine> Lines();
    // The raw buffer, for checks of its exact layout.
    std::array<uint8_t, BufferSize> BufferCopy();

    void Paint(TCanvas& Canvas);

    int Width() const { return ControlWidth; }
    int Height() const { return ControlHeight; }
    void SetSize(int Width, int Height);
    TFrameStyle Style() const { return FrameStyle; }
    void SetStyle(TFrameStyle Value);
    TColor Color() const { return Background; }
    void SetColor(TColor Value);

    // Both are set once, before any other thread uses the terminal.
    // Asks the window to repaint the control later; may be called from any thread.
    void SetOnInvalidate(std::function<void()> Handler) { OnInvalidate = std::move(Handler); }
    // Sees the text and severity of every added line, outside the buffer lock (the headless
    // console echo).
    void SetLineObserver(std::function<void(std::string_view, TEventSeverity)> Observer)
    {
        LineObserver = std::move(Observer);
    }

    void InvalidateArea();

private:
    void PaintFrame(TCanvas& Canvas);
    // Draws one record's text from the bottom slot Used upwards; returns the slots it filled.
    int PaintRecord(TCanvas& Canvas, const uint8_t* Record, int Used, int Rows, int Cols, int LineHeight);
    void FillInside(TCanvas& Canvas, TRect Rect, TColor Color);

    TCriticalSection Lock;
    std::array<uint8_t, BufferSize> LineBuffer{};
    std::array<uint8_t, BufferSize> PaintCopy{};

    TFrameStyle FrameStyle = TFrameStyle::Lowered;
    TColor Background = clWhite;
    int ControlWidth = 200;
    int ControlHeight = 100;
    std::function<void()> OnInvalidate;
    std::function<void(std::string_view, TEventSeverity)> LineObserver;
};
