// Any byte sequence as a table file: the scan, a search, a rewrite, a delete and an insert must
// never crash, and must leave every byte that is not free space or the touched records as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "storage/TableFile.h"
#include "storage/TableRecord.h"

namespace {

// One table file per process, in a directory removed at exit.
struct TScratchFile {
    TScratchFile()
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/qarn-fuzz-storage-XXXXXX";
        const char* dir = mkdtemp(pattern);
        Require(dir != nullptr, "no temporary directory");
        Dir = dir;
        Path = Dir + "/t.tbl";
    }
    ~TScratchFile() { std::system(("rm -rf '" + Dir + "'").c_str()); }
    std::string Dir;
    std::string Path;
};

const std::string& TablePath()
{
    // Built on the first call and destroyed at normal exit, so all runs of the process share one
    // path and each run must overwrite the file.
    static const TScratchFile file;
    return file.Path;
}

std::string ReadAll(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every table object here is opened through this function, so the directories compared come from
// the same field layout. Fields are numbered from 1.
void OpenNameValue(TTableFile& Table)
{
    Table.SetFieldCount(2);
    Table.Field(1)->SetIndexed(true);
    Table.Field(1)->SetSearched(true);
    Table.Open(TablePath(), "");
}

std::vector<TDirectoryEntry> Entries(const TTableFile& Table)
{
    std::vector<TDirectoryEntry> entries;
    // Record numbers run from 1 up to and including EntryCount().
    for (int32_t recNo = 1; recNo <= Table.EntryCount(); ++recNo)
        entries.push_back(Table.Entry(recNo));
    return entries;
}

// Areas come in file order, do not overlap, and lie inside the file; records read back intact.
void CheckDirectory(const std::vector<TDirectoryEntry>& Entries, const std::string& Bytes)
{
    int64_t end = 0;
    for (const TDirectoryEntry& e : Entries) {
        Require(e.Offset >= end && e.Length > 0, "areas overlap or are empty");
        // Added in 64 bits, so a large offset and length cannot wrap round and pass the check. An
        // area at 10 of length 20 sets end to 30, and the next must start at 30 or later.
        end = int64_t(e.Offset) + e.Length;
        Require(end <= int64_t(Bytes.size()), "area past the end of the file");
        if (e.Kind == TEntryKind::Record)
            Require(RecordIntact(std::string_view(Bytes).substr(size_t(e.Offset), size_t(e.Length))), "record not intact");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string original(reinterpret_cast<const char*>(Data), Size);
    std::ofstream(TablePath(), std::ios::binary | std::ios::trunc) << original;

    TTableFile::TLimits small;
    small.ScanChunk = 64; // records across chunk borders are verified by reading them again
    TTableFile chunked(small);
    OpenNameValue(chunked);
    // Copied before Close(), to be compared with the directory that a scan with the default chunk
    // size builds from the same bytes.
    const std::vector<TDirectoryEntry> before = Entries(chunked);
    chunked.Close();

    TTableFile table;
    OpenNameValue(table);
    const std::vector<TDirectoryEntry> entries = Entries(table);
    Require(entries.size() == before.size(), "chunk size changed the directory");
    for (size_t i = 0; i < entries.size(); ++i)
        Require(entries[i].Kind == before[i].Kind && entries[i].Offset == before[i].Offset &&
                    entries[i].Length == before[i].Length,
                "chunk size changed an entry");
    CheckDirectory(entries, original);

    // Bytes that writes may change: free space, and the areas of the records touched below.
    std::vector<bool> reusable(original.size(), false);
    // The bound on original.size() keeps the index inside reusable when an area lies past the
    // original end, as it can once the file has grown.
    const auto mark = [&](const TDirectoryEntry& e) {
        for (int64_t i = e.Offset; i < int64_t(e.Offset) + e.Length && i < int64_t(original.size()); ++i)
            reusable[size_t(i)] = true;
    };
    std::vector<std::string> names;
    for (const TDirectoryEntry& e : entries) {
        if (e.Kind == TEntryKind::Free)
            mark(e);
        // ReadRecord() fills the table's fields, so the name is taken only after it succeeds.
        if (e.Kind == TEntryKind::Record && table.ReadRecord(e.Offset, e.Length))
            names.push_back(table.Field(1)->Value());
    }

    // 0 to 299 characters, so the new value may be shorter or longer than the one it replaces: a
    // Size of 310 gives 10, a Size of 300 an empty value.
    const std::string longer(Size % 300, 'v');
    if (!names.empty()) {
        table.Field(1)->SetSearchValue(names.front());
        Require(table.Search([&](TTableFile& t, TRecordVisit& c) {
            // Marked inside the callback, while the entry still describes the area the record
            // holds before the rewrite.
            mark(t.Entry(c.RecNo));
            t.Field(2)->SetValue(longer);
            c.Action = TRecordAction::Rewrite;
        }),
                "rewrite failed");
    }
    // Needs a second readable record, though its name may equal the first one's, in which case the
    // delete can meet the record just rewritten.
    if (names.size() > 1) {
        table.Field(1)->SetSearchValue(names.back());
        Require(table.Search([&](TTableFile& t, TRecordVisit& c) {
            mark(t.Entry(c.RecNo));
            c.Action = TRecordAction::Delete;
        }),
                "delete failed");
    }
    // Must succeed for any input, an empty file included.
    Require(table.Insert([](TTableFile& t, TRecordVisit&) {
        t.Field(1)->SetValue("FuzzNew");
        t.Field(2)->SetValue("inserted");
    }),
            "insert failed");
    // Closed before the file is read back through a separate stream, so the comparison sees the
    // finished file.
    table.Close();

    const std::string after = ReadAll(TablePath());
    // Also keeps after[i] in range in the loop below. Bytes added past the original end are not
    // compared there; the directory check after reopening covers their layout.
    Require(after.size() >= original.size(), "the file shrank");
    for (size_t i = 0; i < original.size(); ++i)
        Require(reusable[i] || after[i] == original[i], "a byte outside free space and touched records changed");

    // A fresh object has to build its directory from the file, so this tests what was written and
    // not what the first table remembered.
    TTableFile reopened;
    OpenNameValue(reopened);
    CheckDirectory(Entries(reopened), after);
    reopened.Field(1)->SetSearchValue("FuzzNew");
    bool found = false;
    reopened.Search([&](TTableFile& t, TRecordVisit& c) {
        found = found || t.Field(2)->Value() == "inserted";
        // The input may hold records named FuzzNew of its own, so the search goes on past a match
        // and found keeps an earlier success.
        c.Continue = true;
    });
    Require(found, "the inserted record is not found after reopening");
    return 0;
}
