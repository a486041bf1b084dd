/*
 * Keeps the event lines as packed records in one fixed byte array and paints them from the bottom
 * up. AddLine moves the older records back and writes the new one at the front; a zero length
 * marks the end, so readers start at offset 0 and add up record lengths. Lock covers just the
 * array: Lines and Paint work on a copy taken under it, so drawing does not hold up AddLine, and
 * the observer and repaint handlers run after it is released.
 */
#include "ui/Terminal.h"

#include <algorithm>
#include <cstring>

namespace {

using TBuffer = std::array<uint8_t, TTerminal::BufferSize>;

// Goes from the highest byte down: bytes 34 12 with Count 2 give 0x1234.
uint32_t ReadLe(const uint8_t* Bytes, int Count)
{
    uint32_t value = 0;
    for (int i = Count - 1; i >= 0; --i)
        value = (value << 8) | Bytes[i];
    return value;
}

void WriteLe(uint8_t* Bytes, uint32_t Value, int Count)
{
    for (int i = 0; i < Count; ++i)
        Bytes[i] = static_cast<uint8_t>(Value >> (8 * i));
}

// The length field at Offset; 0 (the end marker) when fewer than two bytes remain.
size_t RecordLength(const TBuffer& Buffer, size_t Offset)
{
    return Offset + 2 <= Buffer.size() ? ReadLe(&Buffer[Offset], 2) : 0;
}

// Needs a record length of at least RecordOverhead, or the subtraction wraps. A length of 14 gives
// 3 characters, as 10 header bytes and the closing 0 take the other 11. The view points into the
// record and lives no longer than its buffer.
std::string_view RecordText(const uint8_t* Record)
{
    const size_t length = ReadLe(Record, 2);
    return {reinterpret_cast<const char*>(Record + 10), length - TTerminal::RecordOverhead};
}

} // namespace

const char* FrameStyleName(TFrameStyle Style)
{
    switch (Style) {
    case TFrameStyle::Lowered:
        return "Lowered";
    case TFrameStyle::Raised:
        return "Raised";
    }
    return "?";
}

TTerminal::TTerminal() = default;

void TTerminal::AddLine(TColor Background, TColor TextColor, std::string_view Text, TEventSeverity Severity)
{
    size_t length = Text.size() + RecordOverhead;
    {
        TLockGuard guard(Lock);
        // Bytes of older records that stay. A new record of 100 bytes leaves room for 8092; the
        // walk stops at the first record that would cross that, so the kept ones are whole and
        // without gaps.
        size_t kept = 0;
        // A text of 8181 characters just fits (8181 + 11 = 8192); a longer one is cut to 8170.
        if (length > BufferSize) {
            // Too long for the buffer: its head becomes the only line.
            Text = Text.substr(0, MaxRecord - RecordOverhead);
            length = MaxRecord;
        } else {
            // Older records that fit whole behind the new one stay; the rest drop out.
            for (size_t next; (next = RecordLength(LineBuffer, kept)) != 0 && kept + next <= BufferSize - length;)
                kept += next;
            // The two ranges overlap when kept exceeds length, so memcpy would not do.
            std::memmove(&LineBuffer[length], &LineBuffer[0], kept);
        }
        // Zeroing the tail puts the end marker behind the last kept record; without it a walk
        // would take stale bytes for a length.
        std::fill(LineBuffer.begin() + static_cast<ptrdiff_t>(length + kept), LineBuffer.end(), 0);
        uint8_t* record = &LineBuffer[0];
        WriteLe(record, static_cast<uint32_t>(length), 2);
        WriteLe(record + 2, Background, 4);
        WriteLe(record + 6, TextColor, 4);
        std::memcpy(record + 10, Text.data(), Text.size());
        record[length - 1] = 0;
    }
    // The observer gets Text as cut above, if it was too long.
    if (LineObserver)
        LineObserver(Text, Severity);
    InvalidateArea();
}

std::array<uint8_t, TTerminal::BufferSize> TTerminal::BufferCopy()
{
    TLockGuard guard(Lock);
    return LineBuffer;
}

std::vector<TTerminalLine> TTerminal::Lines()
{
    const TBuffer copy = BufferCopy();
    std::vector<TTerminalLine> lines;
    for (size_t offset = 0, length; (length = RecordLength(copy, offset)) != 0; offset += length) {
        const uint8_t* record = &copy[offset];
        lines.push_back({ReadLe(record + 2, 4), ReadLe(record + 6, 4), std::string(RecordText(record))});
    }
    return lines;
}

void TTerminal::InvalidateArea()
{
    if (OnInvalidate)
        OnInvalidate();
}

// Asks for no repaint itself, unlike the style and colour setters.
void TTerminal::SetSize(int Width, int Height)
{
    ControlWidth = Width;
    ControlHeight = Height;
}

void TTerminal::SetStyle(TFrameStyle Value)
{
    if (Value == FrameStyle)
        return;
    FrameStyle = Value;
    InvalidateArea();
}

void TTerminal::SetColor(TColor Value)
{
    if (Value == Background)
        return;
    Background = Value;
    InvalidateArea();
}

// Every fill stays inside the frame, so the frame drawn first is never painted over.
void TTerminal::FillInside(TCanvas& Canvas, TRect Rect, TColor Color)
{
    // Leaves the outermost pixels out: at 200 by 100 fills stay within x 1 to 198 and y 1 to 98.
    const TRect clipped = Rect.Intersect({1, 1, ControlWidth - 1, ControlHeight - 1});
    if (!clipped.IsEmpty())
        Canvas.FillRect(clipped, Color);
}

void TTerminal::PaintFrame(TCanvas& Canvas)
{
    const bool lowered = FrameStyle == TFrameStyle::Lowered;
    const TColor topLeft = lowered ? SystemShadow : SystemHighlight;
    const TColor bottomRight = lowered ? SystemHighlight : SystemShadow;
    const int right = ControlWidth - 1;
    const int bottom = ControlHeight - 1;
    // Since a segment leaves out its end point, the top-right pixel belongs to the second path and
    // the bottom-left one to the first.
    const TPoint leftTop[] = {{0, bottom}, {0, 0}, {right, 0}};
    const TPoint rightBottom[] = {{right, 0}, {right, bottom}, {0, bottom}};
    Canvas.Polyline(leftTop, topLeft);
    Canvas.Polyline(rightBottom, bottomRight);
}

// Cuts the text into pieces of Cols characters and gives each a screen line. Paint calls it only
// with Cols above 0 and a record long enough for its header.
int TTerminal::PaintRecord(TCanvas& Canvas, const uint8_t* Record, int Used, int Rows, int Cols, int LineHeight)
{
    const std::string_view text = RecordText(Record);
    const TColor background = ReadLe(Record + 2, 4);
    const TColor textColor = ReadLe(Record + 6, 4);
    // An empty line still takes one screen line.
    const int parts = std::max<int>(1, static_cast<int>((text.size() + Cols - 1) / Cols));
    int drawn = 0;
    for (int p = 1; p <= parts; ++p) {
        // With Used 2 and three parts the pieces take slots 5, 4 and 3, so the text reads
        // downwards although slots count upwards.
        const int slot = Used + parts - p + 1; // counted from the bottom
        // When the top is reached, the first pieces are skipped and the end of the text stays
        // visible. The count returned then fills Rows exactly, which ends the loop in Paint.
        if (slot > Rows)
            continue;
        const int y = ControlHeight - LineHeight * slot - 1;
        const TRect rect{1, y, ControlWidth - 1, y + LineHeight};
        FillInside(Canvas, rect, background);
        std::string_view piece = text.substr(std::min(text.size(), static_cast<size_t>((p - 1) * Cols)), Cols);
        // A 0 byte inside the text ends just this piece; later pieces are still drawn.
        piece = piece.substr(0, piece.find('\0'));
        const TRect clip = rect.Intersect({1, 1, ControlWidth - 1, ControlHeight - 1});
        if (!piece.empty() && !clip.IsEmpty())
            Canvas.TextOut(clip, 2, y + 1, piece, textColor);
        ++drawn;
    }
    return drawn;
}

void TTerminal::Paint(TCanvas& Canvas)
{
    PaintFrame(Canvas);
    const int charWidth = Canvas.TextWidth("W");
    // Width 200 and a 7 pixel "W" give 196 / 7 = 28 columns. A control narrower than the margin
    // gives 0, not a negative count.
    const int cols = charWidth > 0 ? std::clamp((ControlWidth - 4) / charWidth, 0, 200) : 0;
    const int fontHeight = Canvas.FontHeight();
    // A height of -13 gives lines of 16 pixels. The result is at least 1, so the divisions below
    // are defined.
    const int lineHeight = fontHeight > 0 ? fontHeight : 3 - fontHeight;
    const int rows = ControlHeight > 0 ? ControlHeight / lineHeight : 0;
    if (rows == 0 || cols == 0) {
        FillInside(Canvas, {1, 1, ControlWidth - 1, ControlHeight - 1}, Background);
        return;
    }
    {
        TLockGuard guard(Lock);
        // PaintCopy is a member shared by all paints, so two must not run at once.
        PaintCopy = LineBuffer;
    }
    // The strip above the topmost full line.
    FillInside(Canvas, {1, 1, ControlWidth - 1, ControlHeight % lineHeight}, Background);
    int used = 0;
    size_t offset = 0;
    while (used < rows) {
        const size_t length = RecordLength(PaintCopy, offset);
        // Catches the end marker and any length too short for a header, which RecordText could not
        // take. The offset stays put, so the remaining slots come here too.
        if (length < RecordOverhead) {
            // Past the last line: the remaining slots show the background.
            const int y = ControlHeight - lineHeight * (used + 1) - 1;
            FillInside(Canvas, {1, y, ControlWidth - 1, y + lineHeight}, Background);
            ++used;
            continue;
        }
        used += PaintRecord(Canvas, &PaintCopy[offset], used, rows, cols, lineHeight);
        offset += length;
    }
}
