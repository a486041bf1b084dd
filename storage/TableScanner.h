#pragma once
#include <cstddef>
#include <cstdint>

#include "storage/TableDirectory.h"

// States of the scan of a table file.
enum class TScanState {
    Outside,  // between areas: bytes other than 0x00 and 0x01 belong to no area
    InRecord, // after a 0x01, waiting for the 0x02 that ends the record
    InFree,   // in a run of free space
};
const char* ScanStateName(TScanState State);

// What the scan reports, in file order.
class TTableScanSink {
public:
    virtual ~TTableScanSink() = default;
    // A free (0) or damaged (3) area.
    virtual void AddArea(TEntryKind Kind, int32_t Offset, int32_t Length) = 0;
    // The bytes [Offset, Offset + Length) run from a 0x01 to a 0x02: a record when they verify.
    virtual void RecordClosed(int32_t Offset, int32_t Length) = 0;
};

// The byte-level state machine that splits a table file into areas. Bytes are fed in order,
// in pieces of any size. Free runs are cut into areas of at most FreeLimit bytes; a 0x02 or
// any other byte inside a free run belongs to that run. Examples (FreeLimit 256):
//   600 zero bytes                  -> free 256, free 256, free 88
//   01 'a' 00 00                    -> damaged (0,2), free (2,2)
//   'x' 01 ... 02                   -> 'x' belongs to no area, then a closed record at 1
//   ... 01 'a' <end of file>        -> the unterminated tail is free space
class TTableScanner {
public:
    TTableScanner(TTableScanSink& Sink, int32_t FreeLimit) : Out(Sink), Limit(FreeLimit) {}

    void Feed(const char* Bytes, size_t Count);
    // At the end of the file: an area still open becomes free space.
    void Finish();

    TScanState State() const { return Current; }

private:
    TTableScanSink& Out;
    int32_t Limit;
    TScanState Current = TScanState::Outside;
    int64_t Pos = 0;   // absolute position of the next byte
    int64_t Start = 0; // first byte of the area being collected
    int32_t Run = 0;   // bytes in the current free area
};
