#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// Kind of an area of a table file.
enum class TEntryKind : int32_t {
    Free = 0,    // zero bytes (or the unterminated tail of the file)
    Record = 1,  // a record that read back intact
    Deleted = 2, // a record erased while the table is open
    Damaged = 3, // bytes that looked like a record but are not one; never reused
};
const char* EntryKindName(TEntryKind Kind);

struct TDirectoryEntry {
    TEntryKind Kind = TEntryKind::Free;
    int32_t Offset = 0;
    int32_t Length = 0;
};

// The in-memory list of a table file's areas, addressed by record number from 1, with
// KeyCount key sums per entry. It grows by a fixed step of entries at a time, in blocks, so
// growing never moves the entries already there.
class TTableDirectory {
public:
    explicit TTableDirectory(int32_t GrowthStep) : Step(GrowthStep) {}

    // Empties the directory and frees its blocks; entries get KeyCount key sums from now on.
    void Reset(int KeyCount);
    // Appends an entry and returns its record number.
    int32_t Append(const TDirectoryEntry& Entry);

    int32_t Count() const { return Used; }
    int32_t Capacity() const { return static_cast<int32_t>(Blocks.size()) * Step; }
    int KeyCount() const { return Keys; }

    TDirectoryEntry& operator[](int32_t RecNo) { return Block(RecNo).Entries[Slot(RecNo)]; }
    const TDirectoryEntry& operator[](int32_t RecNo) const { return Block(RecNo).Entries[Slot(RecNo)]; }
    uint32_t* KeySums(int32_t RecNo) { return Block(RecNo).Sums.data() + Slot(RecNo) * Keys; }
    const uint32_t* KeySums(int32_t RecNo) const { return Block(RecNo).Sums.data() + Slot(RecNo) * Keys; }

private:
    struct TBlock {
        std::vector<TDirectoryEntry> Entries;
        std::vector<uint32_t> Sums;
    };
    TBlock& Block(int32_t RecNo) const { return *Blocks[static_cast<size_t>(RecNo - 1) / Step]; }
    size_t Slot(int32_t RecNo) const { return static_cast<size_t>(RecNo - 1) % Step; }

    int32_t Step;
    int Keys = 0;
    int32_t Used = 0;
    std::vector<std::unique_ptr<TBlock>> Blocks;
};
