/*
 * Stores directory entries and their key sums in fixed-size blocks that are allocated when an
 * append finds them full.
 */
#include "storage/TableDirectory.h"

const char* EntryKindName(TEntryKind Kind)
{
    switch (Kind) {
    case TEntryKind::Free:
        return "free";
    case TEntryKind::Record:
        return "record";
    case TEntryKind::Deleted:
        return "deleted";
    case TEntryKind::Damaged:
        return "damaged";
    }
    return "?";
}

void TTableDirectory::Reset(int KeyCount)
{
    Blocks.clear();
    Used = 0;
    Keys = KeyCount;
}

int32_t TTableDirectory::Append(const TDirectoryEntry& Entry)
{
    if (Used == Capacity()) {
        auto block = std::make_unique<TBlock>();
        block->Entries.resize(static_cast<size_t>(Step));
        block->Sums.resize(static_cast<size_t>(Step) * static_cast<size_t>(Keys));
        Blocks.push_back(std::move(block));
    }
    // Used goes up first because record numbers start at 1. With a step of 1000, entry 1001 lands
    // in slot 0 of the second block.
    ++Used;
    (*this)[Used] = Entry;
    return Used;
}
