/*
 * Walks the file byte by byte and reports areas to the sink as soon as the byte that ends them is
 * seen. State, position and area start live in the object, so an area may span several Feed calls.
 * Finish must follow the last Feed, or an area still open is not reported.
 */
#include "storage/TableScanner.h"

#include "storage/TableRecord.h"

const char* ScanStateName(TScanState State)
{
    switch (State) {
    case TScanState::Outside:
        return "outside";
    case TScanState::InRecord:
        return "in record";
    case TScanState::InFree:
        return "in free";
    }
    return "?";
}

void TTableScanner::Feed(const char* Bytes, size_t Count)
{
    for (size_t i = 0; i < Count; ++i, ++Pos) {
        const char b = Bytes[i];
        const auto here = static_cast<int32_t>(Pos);
        // A copy taken before the switch, so the reports below use the old area's start.
        const auto start = static_cast<int32_t>(Start);
        switch (Current) {
        case TScanState::Outside:
            if (b == TableBytes::Free) {
                Start = Pos;
                Run = 1;
                Current = TScanState::InFree;
            } else if (b == TableBytes::RecordStart) {
                Start = Pos;
                Current = TScanState::InRecord;
            }
            break;
        case TScanState::InRecord:
            if (b == TableBytes::Free) {
                Out.AddArea(TEntryKind::Damaged, start, here - start);
                Start = Pos;
                Run = 1;
                Current = TScanState::InFree;
            } else if (b == TableBytes::RecordStart) {
                // A second start byte ends the broken record and opens a new one, so the state
                // stays InRecord.
                Out.AddArea(TEntryKind::Damaged, start, here - start);
                Start = Pos;
            } else if (b == TableBytes::RecordEnd) {
                // The end byte belongs to the record, hence the + 1: a start at 10 and an end at
                // 73 give length 64.
                Out.RecordClosed(start, here - start + 1);
                Current = TScanState::Outside;
            }
            break;
        case TScanState::InFree:
            if (b == TableBytes::RecordStart) {
                Out.AddArea(TEntryKind::Free, start, here - start);
                Start = Pos;
                Current = TScanState::InRecord;
            } else if (Run == Limit) {
                Out.AddArea(TEntryKind::Free, start, here - start);
                Start = Pos;
                Run = 1;
            } else {
                ++Run;
            }
            break;
        }
    }
}

void TTableScanner::Finish()
{
    // The tail of an open record is reported in one piece, even when it is longer than Limit.
    if (Current != TScanState::Outside)
        Out.AddArea(TEntryKind::Free, static_cast<int32_t>(Start), static_cast<int32_t>(Pos - Start));
    Current = TScanState::Outside;
}
